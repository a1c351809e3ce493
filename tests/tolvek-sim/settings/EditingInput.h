// A script's input that lets a test change the settings file as a chosen line is read.
#pragma once

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace tolvek::test {

/// Serves a text line by line and calls `edit` as line `editAt` (counted from 1) is read, as
/// if another run or the user did something to the file (changed it, locked it) while the
/// session ran.
class EditingInput final : public std::streambuf {
 public:
  EditingInput(const std::string& text, int editAt, std::function<void()> edit)
      : editAt_(editAt), edit_(std::move(edit)) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines_.push_back(line + '\n');
  }

 protected:
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    if (static_cast<int>(next_) + 1 == editAt_) edit_();
    std::string& line = lines_[next_++];
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(line[0]);
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  int editAt_;
  std::function<void()> edit_;
};

}  // namespace tolvek::test
