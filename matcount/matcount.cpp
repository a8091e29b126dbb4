// matcount: reads a square matrix from the keyboard or zad4.dat, shows it, counts its
// non-negative elements below the main diagonal and writes the count to zad4.res.
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

namespace {

constexpr std::int16_t N = 20;  // rows and columns that A holds

// The elements (r, c) of the leading w x w block with c < r and a value of at least 0: rows in
// order, and in row r the columns before r. A dimension of 0 or less has none.
std::int16_t count_below_diagonal(const std::int16_t (&A)[N][N], std::int16_t w) {
  std::int16_t y = 0;
  for (std::int16_t i = 1; i < w; ++i)
    for (std::int16_t j = 0; j < i; ++j)
      if (A[i][j] >= 0) ++y;
  return y;
}

// A text file as DOS text mode writes it: every line end is CR LF.
std::string dos_text(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

}  // namespace

// What --help shows.
constexpr std::string_view help =
    "Використання: matcount [--help | --version]\n"
    "\n"
    "Рахує невід'ємні елементи квадратної матриці під головною діагоналлю.\n"
    "Матрицю (розмірність до 20) вводять з клавіатури (1) або читають з файлу\n"
    "zad4.dat у поточній теці (2): спершу розмірність, далі елементи по рядках,\n"
    "цілі числа від -32768 до 32767. Кількість записано у файл zad4.res (CP1125).\n"
    "\n"
    "  --help     показати цю довідку й завершити роботу\n"
    "  --version  показати назву й версію програми й завершити роботу\n"
    "\n"
    "Стан завершення:\n"
    "  0  кількість показано й записано у zad4.res\n"
    "  1  введення закінчилося; zad4.dat немає, він неповний, містить не ціле число\n"
    "     або розмірність понад 20; не вдалося записати zad4.res або вивід\n"
    "  2  невідомий аргумент\n";

int main(int argc, char** argv) {
  console::init("matcount", console::Language::ukrainian);
  console::handle_options(argc, argv, help);
  std::int16_t A[N][N] = {};
  int status = 0;

  console::clear_screen();
  console::print("\nЗавдання №4: Кількість невід'ємних елементів в квадратній матриці\n");
  const std::int16_t a =
      console::ask_int("\n Ввести значення Х з клавіатури(1) або з файлу zad4.dat(2):");

  std::int16_t w = 0;
  bool have_matrix = true;
  if (a == 1) {
    // A holds 20 x 20; a larger dimension would write past it, so it is asked again.
    for (;;) {
      w = console::ask_int("\n Введіть розмірність матриці:");
      if (w <= N) break;
      console::write_err(console::message(console::Message::dimension_typed_too_large,
                                          console::program_name(), w, N, N));
    }
    for (std::int16_t i = 0; i < w; ++i)
      for (std::int16_t j = 0; j < w; ++j) {
        console::clear_screen();
        A[i][j] =
            console::ask_int(console::format("\n Введіть[%d][%d] елемент матриці:", i + 1, j + 1));
      }
    console::clear_screen();
  } else {
    console::InFile fp("zad4.dat");
    if (!fp.is_open()) {
      console::print("\n Не можливо відкрити файл, бо його нема");
      // The system's reason when the file is there but cannot be read.
      if (!fp.error().empty()) console::write_err("\n" + fp.error());
      have_matrix = false;
    } else if (const auto n = fp.read_int(); !n) {
      console::print_error("%s", fp.error());
      have_matrix = false;
    } else if (*n > N) {
      console::write_err(
          console::message(console::Message::dimension_read_too_large, "zad4.dat", *n, N, N));
      have_matrix = false;
    } else {
      w = *n;
      for (std::int16_t i = 0; i < w && have_matrix; ++i)
        for (std::int16_t j = 0; j < w && have_matrix; ++j) {
          const auto v = fp.read_int();
          if (v) {
            A[i][j] = *v;
          } else {
            console::print_error("%s", fp.error());
            have_matrix = false;
          }
        }
    }
    if (!have_matrix) status = 1;
  }

  if (have_matrix) {
    console::print("\n Mатриця має такий вигляд:\n");
    for (std::int16_t i = 0; i < w; ++i) {
      console::print("\n ");
      for (std::int16_t j = 0; j < w; ++j) console::print("%d ", A[i][j]);
    }

    const std::int16_t y = count_below_diagonal(A, w);
    const std::string result =
        console::format("\n Елементів невід'ємних під головною діагоналлю:%d", y);
    console::print("%s", result);

    std::string error;
    if (console::write_file("zad4.res", console::to_charset(dos_text(result), "CP1125"), error)) {
      console::print("\n Результат в файлі zad4.res ");
    } else {
      console::print_error("%s", error);
      status = 1;
    }
  }

  console::print("\nНатисніть будь-яку клавішу для завершення \n ");
  console::wait_key();
  console::clear_screen();
  return status;
}
