// The graphics screen as the programs call it: a 640 x 480 screen of 16 colours with a current
// colour, line style and text style. Drawing is clipped to the screen. The picture is shown in
// a window where there is a display, or else saved as "<program>.png" when graphics close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace graphics {

/* ===== Codes ===== */

// Drivers and modes as detectgraph reports them and initgraph takes them.
inline constexpr std::int16_t detect = 0;       // initgraph picks the best, as detectgraph does
inline constexpr std::int16_t screen_16 = 1;    // the 16-colour screen
inline constexpr std::int16_t mode_640x480 = 0;

// Results of graphresult.
inline constexpr std::int16_t graph_ok = 0;
inline constexpr std::int16_t graph_not_initialised = -1;
inline constexpr std::int16_t graph_invalid_driver = -2;
inline constexpr std::int16_t graph_invalid_mode = -3;
inline constexpr std::int16_t graph_no_memory = -4;
inline constexpr std::int16_t graph_invalid_font = -5;
inline constexpr std::int16_t graph_invalid_line_style = -6;
inline constexpr std::int16_t graph_invalid_text_size = -7;

/* ===== Start and end ===== */

// Sets driver and mode to the best there is: always the 16-colour 640 x 480 screen.
void detectgraph(std::int16_t* driver, std::int16_t* mode);
// Switches to graphics: clears the screen, resets colour and styles and chooses the output
// (a window if there is a display, else a picture kept for the PNG file). The path is where
// driver files would be; none are needed. On failure *driver is set to the error code.
void initgraph(std::int16_t* driver, std::int16_t* mode, const char* path);
// The code of the last error, which is then forgotten; graph_ok when there was none.
std::int16_t graphresult();
// The error's text in the program's language (UTF-8).
const char* grapherrormsg(int code);
// Back to text: the window closes, or the picture is written as "<program>.png" in the current
// folder with one line on standard error saying so. A picture that cannot be saved ends the
// program with a message and status 1.
void closegraph();

/* ===== Screen ===== */

// Fills the screen with the background colour.
void cleardevice();
// The largest coordinates, 639 and 479, also before and after graphics are on.
std::int16_t getmaxx();
std::int16_t getmaxy();

/* ===== Settings ===== */

// The colour the background (colour 0) shows as.
void setbkcolor(int color);
void setcolor(int color);
// Style 0 solid, 1 dotted, 2 centre, 3 dashed, 4 the pattern given (16 bits, top first);
// thickness 1, 2 or 3 pixels. Circles use the thickness only.
void setlinestyle(int style, unsigned pattern, int thickness);
// Font 0 is the default, 2 the small font (all drawn with one stroked face); direction 0 is
// horizontal, 1 vertical; size 1..10, or 0 for the size set by setusercharsize.
void settextstyle(int font, int direction, int size);
// Scales text of size 0 by multx/divx across and multy/divy down.
void setusercharsize(int multx, int divx, int multy, int divy);

/* ===== Drawing ===== */
// Before initgraph, after a failed one and after closegraph these draw nothing and report
// graph_not_initialised.

void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void putpixel(int x, int y, int color);
// Draws the text with the top left corner of its first letter at (x, y).
void outtextxy(int x, int y, std::string_view text);

/* ===== What the picture was drawn from ===== */
// Beyond the drawing calls: a program may say what its picture shows, for those who cannot see
// it. picture_data_wanted tells whether anything takes it (the browser's page does, to tell a
// screen reader); set_picture_data keeps a JSON object that is given beside the picture when it
// is first shown. initgraph and cleardevice forget it.
bool picture_data_wanted();
void set_picture_data(std::string json);

/* ===== Inspection ===== */

class Canvas;
// The picture drawn so far (without the texts where the output writes them as characters);
// null while graphics are off.
const Canvas* current_picture();

}  // namespace graphics
