#include "tolvek-sim/console/EditedLines.h"

#include <histedit.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "tolvek-sim/console/Completion.h"
#include "tolvek-sim/console/HistoryPath.h"
#include "tolvek-sim/console/StreamLines.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

namespace {

/// How many lines the history keeps.
constexpr int kHistoryLines = 1000;
/// How wide a list of choices may be.
constexpr std::size_t kListWidth = 80;

char* promptText(EditLine*) {
  static std::string prompt = kPrompt;
  return prompt.data();
}

/// Writes the choices below the line being typed, as many on a line as fit.
void listChoices(const std::vector<std::string>& choices) {
  std::size_t widest = 0;
  for (const std::string& choice : choices) widest = std::max(widest, choice.size());
  const std::size_t perLine = std::max<std::size_t>(1, kListWidth / (widest + 2));
  std::string text = "\n";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const bool lineEnds = (i + 1) % perLine == 0 || i + 1 == choices.size();
    text += choices[i];
    text += lineEnds ? std::string("\n") : std::string(widest + 2 - choices[i].size(), ' ');
  }
  std::fputs(text.c_str(), stdout);
}

}  // namespace

EditedLines::EditedLines(CompletionNames completion,
                         std::optional<std::filesystem::path> historyFile, std::ostream& warnings,
                         bool interruptEnds)
    : completion_(std::move(completion)),
      historyFile_(std::move(historyFile)),
      warnings_(warnings),
      editor_(el_init("tolvek-sim", stdin, stdout, stderr)),
      history_(history_init()),
      interruptEnds_(interruptEnds) {
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistoryLines);
  history(history_, &event, H_SETUNIQUE, 1);
  el_set(editor_, EL_EDITOR, "emacs");
  // libedit's own handlers put the terminal back in order before ours record a stop, and
  // follow changes of the window's size.
  el_set(editor_, EL_SIGNAL, 1);
  el_set(editor_, EL_PROMPT, &promptText);
  el_set(editor_, EL_HIST, history, history_);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_GETCFN, &readCharacter);
  el_set(editor_, EL_ADDFN, "tolvek-complete", "Complete a name or a file name", &onTab);
  el_set(editor_, EL_BIND, "^I", "tolvek-complete", nullptr);
  // The user's ~/.editrc, for key bindings of their own.
  el_source(editor_, nullptr);

  if (!historyFile_) {
    warn("no history is kept: neither XDG_STATE_HOME nor HOME names a folder");
    return;
  }
  std::error_code status;
  std::filesystem::create_directories(historyFile_->parent_path(), status);
  if (status) {
    warn("the history is not kept: cannot make the folder \"" +
         historyFile_->parent_path().string() + "\": " + status.message());
    historyFile_.reset();
    return;
  }
  if (std::filesystem::exists(*historyFile_, status) &&
      history(history_, &event, H_LOAD, historyFile_->c_str()) < 0) {
    warn("the history in \"" + historyFile_->string() + "\" cannot be read");
  }
}

EditedLines::~EditedLines() {
  el_end(editor_);
  history_end(history_);
}

void EditedLines::warn(const std::string& message) {
  warnings_ << "tolvek-sim: warning: " << message << '\n' << std::flush;
}

int EditedLines::readCharacter(EditLine* editor, wchar_t* character) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  auto& self = *static_cast<EditedLines*>(data);
  while (true) {
    // A stop recorded before the wait began is seen too: its byte is in the wakeup pipe.
    pollfd ready[] = {{STDIN_FILENO, POLLIN, 0}, {stopWakeup(), POLLIN, 0}};
    if (poll(ready, stopWakeup() < 0 ? 1 : 2, -1) < 0 && errno != EINTR) return -1;
    drainStopWakeup();
    if (pendingStop() != 0) {
      errno = EINTR;
      return -1;
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char byte = 0;
    const ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count == 0) return 0;
    if (count < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    const std::size_t decoded = std::mbrtowc(character, &byte, 1, &self.shift_);
    if (decoded == static_cast<std::size_t>(-2)) continue;
    if (decoded == static_cast<std::size_t>(-1)) {
      // Not a character of the user's language: taken as it is.
      self.shift_ = {};
      *character = static_cast<unsigned char>(byte);
    }
    return 1;
  }
}

std::optional<std::string> EditedLines::next() {
  // A Ctrl-C that came after the last command ended is no reason to drop the next line,
  // unless Ctrl-C ends the session.
  if (!interruptEnds_) clearInterrupt();
  while (true) {
    int count = 0;
    const char* line = el_gets(editor_, &count);
    if (line != nullptr) {
      std::string text(line, static_cast<std::size_t>(count));
      if (text.ends_with('\n')) text.pop_back();
      addToHistory(text);
      return text;
    }
    // Ctrl-C drops the line being typed; any other stop ends the lines.
    const bool interrupted = count < 0 && errno == EINTR;
    if (interrupted && pendingStop() == SIGINT && !interruptEnds_) {
      clearInterrupt();
      std::fputs("\n", stdout);
      continue;
    }
    if (interrupted && pendingStop() == 0) continue;
    std::fputs("\n", stdout);
    return std::nullopt;
  }
}

void EditedLines::addToHistory(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  HistEvent event;
  history(history_, &event, H_ENTER, line.c_str());
  if (historyFile_ && history(history_, &event, H_SAVE, historyFile_->c_str()) < 0) {
    warn("the history is not kept: cannot write \"" + historyFile_->string() + "\"");
    historyFile_.reset();
  }
}

unsigned char EditedLines::onTab(EditLine* editor, int) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  const auto& self = *static_cast<EditedLines*>(data);
  const LineInfo* info = el_line(editor);
  const std::string_view before(info->buffer,
                                static_cast<std::size_t>(info->cursor - info->buffer));
  const Completion completion =
      complete(before, self.completion_.names(), self.completion_.takesFile);
  const std::string_view typed = before.substr(completion.start);
  if (completion.replacement != typed) {
    if (completion.replacement.starts_with(typed)) {
      el_insertstr(editor, completion.replacement.substr(typed.size()).c_str());
    } else {
      el_deletestr(editor, static_cast<int>(typed.size()));
      el_insertstr(editor, completion.replacement.c_str());
    }
    return CC_REFRESH;
  }
  if (completion.choices.empty()) return CC_ERROR;
  listChoices(completion.choices);
  return CC_REDISPLAY;
}

std::unique_ptr<LineSource> makeLineEditor(CompletionNames completion, std::ostream& warnings,
                                           bool interruptEnds) {
  // Lets libedit read and show the characters of the user's language.
  std::setlocale(LC_CTYPE, "");
  return std::make_unique<EditedLines>(
      std::move(completion), historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
      warnings, interruptEnds);
}

}  // namespace tolvek_sim
