# dosnum_quote_table(TARGET): gives TARGET the header quote_table_text.h, the text of
# quote.table (this folder) as quote_table_text, for the tests of each build that read it
# (quote_table.h); the build is configured again when the table changes.
set(dosnum_quote_table_file ${CMAKE_CURRENT_LIST_DIR}/quote.table)
function(dosnum_quote_table target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dosnum_quote_table_file})
  file(READ ${dosnum_quote_table_file} table)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_quote_table)
  file(CONFIGURE OUTPUT ${dir}/quote_table_text.h CONTENT
"// Generated from tests/unit/console/quote.table; do not edit.
#pragma once
#include <string_view>
inline constexpr std::string_view quote_table_text = R\"dosnum_table(@table@)dosnum_table\";
" @ONLY)
  target_include_directories(${target} PRIVATE ${dir} ${dosnum_quote_table_dir})
endfunction()
set(dosnum_quote_table_dir ${CMAKE_CURRENT_LIST_DIR})
