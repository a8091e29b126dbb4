// The messages the programs add to the written dialogue: errors, notices and the graphics error
// texts. Each has a Ukrainian and a Russian text in one table; the program's language picks one.
#pragma once

#include <string_view>

namespace console {

enum class Message {
  // Answers to a question (printf arguments: the program, the token)
  bad_int,
  bad_real,
  end_of_input,  // the program
  // Files (the file, then what is named)
  file_bad_int,     // the token
  file_bad_real,    // the token
  file_short,
  file_not_opened,  // the system's reason, or not_regular_file
  not_regular_file,
  file_too_large,   // the largest size read
  file_unreadable,  // the system's reason
  file_unwritable,  // the system's reason
  output_failed,    // the program, the system's reason
  // The graphics screen: grapherrormsg's texts, then the picture file
  graph_ok,
  graph_not_initialised,
  graph_invalid_driver,
  graph_invalid_mode,
  graph_no_memory,
  graph_invalid_font,
  graph_invalid_line_style,
  graph_invalid_text_size,
  graph_unknown_error,
  png_not_encoded,   // the program, the image library's reason
  picture_written,   // the program, the file
  // Where the picture goes (the program, the variable, its value)
  output_unknown,
  output_no_display,
  output_no_window,
  output_not_terminal,
  output_dumb_terminal,
  output_no_sequences,  // a console that processes no control sequences (an old Windows one)
  output_no_desktop,  // the program: no window could be made, so the next output is used
  output_forced_no_desktop,
  graph_not_shown,    // the program, the reason (graph_no_memory's text for a lack of memory)
  // The command line
  unknown_argument,  // the program, the argument, the program
  // tabgraph
  step_not_positive,  // the program
  step_too_small,     // the abscissa where x stopped
  // matcount
  dimension_typed_too_large,  // the program, the dimension, the rows, the columns
  dimension_read_too_large,   // the file, the dimension, the rows, the columns
};

// The message's printf format in the program's language (UTF-8, NUL-terminated).
std::string_view text(Message m);

}  // namespace console
