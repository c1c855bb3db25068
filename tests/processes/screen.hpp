#pragma once

// A terminal's screen, as tmux keeps it, for the bytes a program writes on a
// pseudo-terminal: rows of characters, each marked when a character past its last column
// has wrapped on to the next, and a cursor. A resize re-wraps every line, the rows a line
// wrapped over joined again and cut to the new width, and the cursor kept on the same
// character of its line. The screen has no scrollback: every row stays within the
// cursor's reach. It understands printable ASCII, a carriage return, a line feed and
// the erase to the end of the screen (ESC [ J); any other byte or sequence fails the
// calling test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run.hpp"

class Screen {
 public:
  explicit Screen(std::size_t width) : width_(width) {}

  // Applies bytes as the terminal shows them.
  void put(const std::string& bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const char ch = bytes[k];
      if (ch == '\r') {
        x_ = 0;
      } else if (ch == '\n') {
        down();
      } else if (ch == '\x1b') {
        if (bytes.compare(k, 3, "\x1b[J") != 0) {
          ADD_FAILURE() << "an escape sequence other than ESC [ J in '" << shown(bytes)
                        << "'";
          return;
        }
        k += 2;
        Row& row = rows_[y_];
        if (row.text.size() > x_) row.text.resize(x_);
        row.wrapped = false;
        rows_.resize(y_ + 1);
      } else if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
        ADD_FAILURE() << "a control byte " << static_cast<int>(ch) << " in '"
                      << shown(bytes) << "'";
      } else {
        if (x_ == width_) {  // the last column is written: the next character wraps
          rows_[y_].wrapped = true;
          down();
          x_ = 0;
        }
        std::string& cells = rows_[y_].text;
        if (cells.size() <= x_) cells.resize(x_ + 1, ' ');
        cells[x_++] = ch;
        widest_ = std::max(widest_, x_);
      }
    }
  }

  // Gives the terminal `width` columns, as a window resized does: every line re-wrapped.
  void resize(std::size_t width) {
    std::vector<Row> rows;
    std::size_t y = 0, x = 0;
    for (std::size_t first = 0; first < rows_.size();) {
      std::size_t last = first;
      while (rows_[last].wrapped && last + 1 < rows_.size()) ++last;
      std::string line;
      std::size_t cursor = std::string::npos;  // the cursor's place in the line
      for (std::size_t r = first; r <= last; ++r) {
        if (r == y_) cursor = line.size() + x_;
        line += rows_[r].text;
        if (r < last) line.resize((r - first + 1) * width_, ' ');
      }
      const std::size_t length =
          std::max(line.find_last_not_of(' ') + 1,
                   cursor == std::string::npos ? std::size_t{0} : cursor);
      line.resize(std::min(line.size(), length));
      const std::size_t start = rows.size();
      for (std::size_t at = 0; at < std::max(length, std::size_t{1}); at += width) {
        rows.push_back({line.substr(std::min(at, line.size()), width), true});
      }
      if (cursor != std::string::npos) {
        y = start + cursor / width, x = cursor % width;
        while (rows.size() <= y) rows.push_back({"", true});
      }
      rows.back().wrapped = false;
      first = last + 1;
    }
    rows_ = rows;
    y_ = y, x_ = x, width_ = width;
  }

  // What the screen shows: its lines, each as one text however many rows it wraps over,
  // trailing blanks cut, each ended by "\n" but for the line the cursor is on when that
  // is the last one.
  std::string text() const {
    std::string out, line;
    for (const Row& row : rows_) {
      line += row.text;
      if (row.wrapped) {
        line.resize(line.size() + (width_ - row.text.size() % width_) % width_, ' ');
        continue;
      }
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + "\n";
      line.clear();
    }
    out.pop_back();
    return out;
  }

  // The most columns any row was written over, up to the width it had then.
  std::size_t widest() const { return widest_; }

 private:
  struct Row {
    std::string text;      // its characters, from the first column
    bool wrapped = false;  // a character past its last column went on to the next row
  };

  // A line feed: the cursor one row down, a new row at the bottom.
  void down() {
    if (++y_ == rows_.size()) rows_.push_back({});
  }

  std::size_t width_;
  std::vector<Row> rows_{1};
  std::size_t y_ = 0, x_ = 0;  // the cursor: x_ = width_ once the last column is written
  std::size_t widest_ = 0;
};
