// The rows of quote.table, the tokens quoted by the messages that the tests of every build share
// (its text comes from quote_table.cmake's header).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quote_table_text.h"

struct QuoteRow {
  std::string name, token, quoted;
};

// A field of the table: spaces around it dropped, \xNN a byte, \\ a backslash.
inline std::string quote_table_field(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  const auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t k = 0; k < field.size(); ++k) {
    if (field[k] == '\\' && k + 3 < field.size() && field[k + 1] == 'x') {
      out += static_cast<char>(hex(field[k + 2]) * 16 + hex(field[k + 3]));
      k += 3;
    } else if (field[k] == '\\' && k + 1 < field.size() && field[k + 1] == '\\') {
      out += '\\';
      ++k;
    } else {
      out += field[k];
    }
  }
  return out;
}

// The rows, in the table's order (a line that starts with '#' is a comment); a line that is not
// "name | token | quoted" is a row with no name, which the tests report.
inline std::vector<QuoteRow> quote_table_rows() {
  std::vector<QuoteRow> rows;
  std::string_view text = quote_table_text;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t bar1 = line.find(" | "), bar2 = line.rfind(" | ");
    if (bar1 == std::string_view::npos || bar1 == bar2) {
      rows.push_back({"", std::string(line), ""});
      continue;
    }
    rows.push_back({quote_table_field(line.substr(0, bar1)),
                    quote_table_field(line.substr(bar1 + 3, bar2 - bar1 - 3)),
                    quote_table_field(line.substr(bar2 + 3))});
  }
  return rows;
}
