// The line editor on libedit: keys bound, history kept in its file, Tab listing its choices.
#include "tolvek-sim/lines/EditedLines.h"

#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "support/NumberText.h"
#include "support/SystemError.h"
#include "tolvek-sim/lines/Completion.h"
#include "tolvek-sim/lines/HistoryPath.h"
#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/lines/TypedBytes.h"
#include "tolvek-sim/platform/ReadTextFile.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

namespace {

/// How many lines the history keeps.
constexpr int kHistoryLines = 1000;
/// How wide a list of choices may be.
constexpr std::size_t kListWidth = 80;

/// True when another key is waiting, or comes within the moment in which a terminal sends the
/// rest of one key's sequence: after Esc, it tells an arrow key from Esc alone.
bool keyFollows() {
  constexpr int kSequenceMilliseconds = 50;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, kSequenceMilliseconds) > 0 && (input.revents & POLLIN) != 0;
}

/// The rest of a key's sequence after its Esc, with the Esc: "\x1b[A", "\x1b[1;5C", "\x1bOH",
/// or Esc and one key (Alt held). Control sequences end with a byte from @ to ~.
std::wstring readEscapeSequence(EditLine* editor) {
  std::wstring sequence = L"\x1b";
  wchar_t key = 0;
  if (el_wgetc(editor, &key) != 1) return sequence;
  sequence += key;
  if (key != L'[' && key != L'O') return sequence;
  while (el_wgetc(editor, &key) == 1) {
    sequence += key;
    if (key >= L'@' && key <= L'~') break;
  }
  return sequence;
}

/// How many columns `text` takes: a column for each character (each byte that starts one).
std::size_t columnsOf(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return columns;
}

}  // namespace

std::string choicesText(const std::vector<std::string>& choices, std::size_t width) {
  std::vector<std::string> shown;
  std::size_t widest = 0;
  for (const std::string& choice : choices) {
    shown.push_back(support::escapedControls(choice));
    widest = std::max(widest, columnsOf(shown.back()));
  }
  const std::size_t perLine = std::max<std::size_t>(1, width / (widest + 2));
  std::string text = "\n";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool lineEnds = (i + 1) % perLine == 0 || i + 1 == shown.size();
    text += shown[i];
    text += lineEnds ? std::string("\n") : std::string(widest + 2 - columnsOf(shown[i]), ' ');
  }
  return text;
}

namespace {

/// Writes the narrow `history` to `path` in place, as a regular file only and without
/// waiting: fine, or why it could not.
Expected<> saveHistory(History* history, const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (descriptor < 0) return Failure{support::errorText(errno)};
  Expected<> ready = checkRegularFile(descriptor);
  if (ready && ftruncate(descriptor, 0) != 0) ready = Failure{support::errorText(errno)};
  FILE* file = ready ? fdopen(descriptor, "w") : nullptr;
  if (file == nullptr) {
    if (ready) ready = Failure{support::errorText(errno)};
    ::close(descriptor);
    return ready;
  }
  HistEvent event;
  const bool written = ::history(history, &event, H_SAVE_FP, file) >= 0;
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    return Failure{support::errorText(written ? errno : error)};
  }
  return {};
}

}  // namespace

EditedLines::EditedLines(CompletionNames completion,
                         std::optional<std::filesystem::path> historyFile, std::ostream& warnings)
    : completion_(std::move(completion)),
      historyFile_(std::move(historyFile)),
      warnings_(warnings),
      history_(history_init()),
      lineHistory_(history_winit()) {
  HistEvent event;
  ::history(history_, &event, H_SETSIZE, kHistoryLines);
  ::history(history_, &event, H_SETUNIQUE, 1);
  HistEventW wide;
  history_w(lineHistory_, &wide, H_SETSIZE, kHistoryLines);
  history_w(lineHistory_, &wide, H_SETUNIQUE, 1);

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
  loadHistory();
}

void EditedLines::loadHistory() {
  const int descriptor = openToRead(*historyFile_);
  if (descriptor < 0) {
    if (errno == ENOENT) return;
    warn("the history is not kept: \"" + historyFile_->string() +
         "\": " + openFailure(*historyFile_, errno).reason);
    historyFile_.reset();
    return;
  }
  // Looked at before it is read: a FIFO would keep the prompt waiting, a device would never end.
  Expected<> readable = checkRegularFile(descriptor);
  struct stat file {};
  if (readable && fstat(descriptor, &file) == 0 &&
      static_cast<std::uintmax_t>(file.st_size) > kMostFileBytes) {
    readable = Failure{"it is larger than 16 MiB"};
  }
  HistEvent event;
  // Read through the descriptor looked at, whatever the path names by now.
  const std::string opened = "/dev/fd/" + std::to_string(descriptor);
  if (!readable) {
    warn("the history is not kept: \"" + historyFile_->string() + "\": " + readable.reason());
    historyFile_.reset();
  } else if (::history(history_, &event, H_LOAD, opened.c_str()) < 0) {
    warn("the history in \"" + historyFile_->string() + "\" cannot be read");
  }
  ::close(descriptor);
  // The editor recalls the lines as characters, bytes that are no character kept as they are.
  for (int found = ::history(history_, &event, H_LAST); found >= 0;
       found = ::history(history_, &event, H_PREV)) {
    HistEventW wide;
    history_w(lineHistory_, &wide, H_ENTER, charactersOf(event.str).c_str());
  }
}

void EditedLines::startEditor() {
  editor_ = el_init("tolvek-sim", stdin, stdout, stderr);
  el_set(editor_, EL_EDITOR, "emacs");
  // libedit's own handlers follow changes of the window's size and put the terminal back
  // in order around Ctrl-Z; the stops are the program's alone (readCharacter).
  el_set(editor_, EL_SIGNAL, 1);
  el_set(editor_, EL_PROMPT, &promptText);
  el_wset(editor_, EL_HIST, history_w, lineHistory_);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_GETCFN, &readCharacter);
  el_set(editor_, EL_ADDFN, "tolvek-complete", "Complete a name or a file name", &onTab);
  el_set(editor_, EL_BIND, "^I", "tolvek-complete", nullptr);
  el_set(editor_, EL_ADDFN, "tolvek-search", "Search the history", &onSearch);
  el_set(editor_, EL_BIND, "^R", "tolvek-search", nullptr);
  // The user's ~/.editrc, for key bindings of their own.
  el_source(editor_, nullptr);
}

EditedLines::~EditedLines() {
  if (editor_ != nullptr) el_end(editor_);
  history_end(history_);
  history_wend(lineHistory_);
}

void EditedLines::warn(const std::string& message) {
  writeLine(warnings_, "tolvek-sim: warning: " + message);
  warnings_.flush();
}

char* EditedLines::promptText(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return static_cast<EditedLines*>(data)->prompt_.data();
}

int EditedLines::readCharacter(EditLine* editor, wchar_t* character) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  auto& self = *static_cast<EditedLines*>(data);
  // libedit set its handlers for the stops as the read began: they would set the
  // terminal's modes, which waits for a terminal that takes no more output, inside the
  // handler. The program's own record the stop alone, and the read ends as it does.
  if (!self.stopHandlersBack_) {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &self.stopHandlers_[i], nullptr);
    }
    self.stopHandlersBack_ = true;
  }
  while (self.decoded_.empty()) {
    // A stop recorded before the wait began is seen too: its byte is in the wakeup pipe.
    pollfd ready[] = {{STDIN_FILENO, POLLIN, 0}, {stopWakeup(), POLLIN, 0}};
    self.drawing_.unlock();
    const int polled = poll(ready, stopWakeup() < 0 ? 1 : 2, -1);
    self.drawing_.lock();
    if (polled < 0 && errno != EINTR) return -1;
    drainStopWakeup();
    // A Ctrl-C is told by the count, since on a live session's terminal the session's
    // thread may have forgotten the stop already.
    if (const unsigned interrupts = interruptCount(); interrupts != self.interrupts_) {
      self.interrupts_ = interrupts;
      self.interrupted_ = true;
      const LineInfoW* info = el_wline(editor);
      self.droppedTyping_ = info->lastchar != info->buffer;
      errno = EINTR;
      return -1;
    }
    if (pendingStop() != 0 && pendingStop() != SIGINT) {
      errno = EINTR;
      return -1;
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char byte = 0;
    const ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) {
      self.decoder_.finish(self.decoded_);
      if (self.decoded_.empty()) return 0;
      break;
    }
    self.decoder_.take(byte, self.decoded_);
  }
  self.leavingOffered_ = false;
  *character = self.decoded_.front();
  self.decoded_.erase(0, 1);
  return 1;
}

std::optional<std::string> EditedLines::next() {
  if (editor_ == nullptr) startEditor();
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &stopHandlers_[i]);
  }
  // A Ctrl-C that came after the last command ended is no reason to drop the next line.
  clearInterrupt();
  interrupts_ = interruptCount();
  const std::lock_guard drawing(drawing_);
  editing_ = true;
  // Whatever ends the read, the screen shows no line being typed after.
  struct Done {
    bool& editing;
    ~Done() {
      std::fflush(stdout);
      editing = false;
    }
  } done{editing_};
  while (true) {
    int count = 0;
    stopHandlersBack_ = false;
    const wchar_t* line = el_wgets(editor_, &count);
    if (line != nullptr) {
      leavingOffered_ = false;
      std::wstring_view typed(line, static_cast<std::size_t>(count));
      if (typed.ends_with(L'\n')) typed.remove_suffix(1);
      const std::string text = bytesOf(typed);
      addToHistory(text, typed);
      return text;
    }
    if (std::exchange(interrupted_, false)) {
      clearInterrupt();
      // Ctrl-C drops the line being typed; on an empty line it offers to leave, and leaves
      // when pressed again.
      if (droppedTyping_ || !leavingOffered_) {
        std::fputs(droppedTyping_ ? "\n" : (std::string("\n") + kLeaveOffer + "\n").c_str(),
                   stdout);
        leavingOffered_ = !droppedTyping_;
        continue;
      }
    } else if (count < 0 && errno == EINTR && pendingStop() == 0) {
      continue;
    }
    std::fputs("\n", stdout);
    return std::nullopt;
  }
}

void EditedLines::showAbove(const std::function<void()>& write) {
  const std::lock_guard lock(screen_);
  if (!editing_) {
    write();
    return;
  }
  clearLine();
  write();
  el_set(editor_, EL_REFRESH);
}

void EditedLines::clearLine() {
  // Back to the prompt's row: the rows the prompt and the text before the cursor fill.
  const LineInfoW* info = el_wline(editor_);
  winsize size{};
  const std::size_t width =
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  const std::size_t before =
      columnsOf(prompt_) + static_cast<std::size_t>(info->cursor - info->buffer);
  std::string clear = "\r";
  if (const std::size_t rows = before / width; rows > 0) {
    clear += "\x1b[" + std::to_string(rows) + "A";
  }
  clear += "\x1b[J";
  std::fputs(clear.c_str(), stdout);
  std::fflush(stdout);
}

void EditedLines::showLine(std::string prompt, const std::wstring& line) {
  clearLine();
  prompt_ = std::move(prompt);
  const LineInfoW* info = el_wline(editor_);
  el_cursor(editor_, static_cast<int>(info->lastchar - info->cursor));
  el_wdeletestr(editor_, static_cast<int>(info->lastchar - info->buffer));
  el_winsertstr(editor_, line.c_str());
  el_set(editor_, EL_REFRESH);
}

void EditedLines::addToHistory(const std::string& line, std::wstring_view typed) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  HistEvent event;
  ::history(history_, &event, H_ENTER, line.c_str());
  HistEventW wide;
  history_w(lineHistory_, &wide, H_ENTER, std::wstring(typed).c_str());
  if (!historyFile_) return;
  if (const Expected<> saved = saveHistory(history_, *historyFile_); !saved) {
    warn("the history is not kept: cannot write \"" + historyFile_->string() +
         "\": " + saved.reason());
    historyFile_.reset();
  }
}

unsigned char EditedLines::onTab(EditLine* editor, int) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  const auto& self = *static_cast<EditedLines*>(data);
  const LineInfoW* info = el_wline(editor);
  const std::string before =
      bytesOf({info->buffer, static_cast<std::size_t>(info->cursor - info->buffer)});
  const Completion completion = complete(before, self.completion_.names(),
                                         self.completion_.takesFile, self.completion_.choices);
  const std::string_view typed = std::string_view(before).substr(completion.start);
  if (completion.replacement != typed) {
    if (completion.replacement.starts_with(typed)) {
      el_winsertstr(editor, charactersOf(completion.replacement.substr(typed.size())).c_str());
    } else {
      el_deletestr(editor, static_cast<int>(charactersOf(typed).size()));
      el_winsertstr(editor, charactersOf(completion.replacement).c_str());
    }
    return CC_REFRESH;
  }
  if (completion.choices.empty()) return CC_ERROR;
  std::fputs(choicesText(completion.choices, kListWidth).c_str(), stdout);
  return CC_REDISPLAY;
}

namespace {

/// The lines of `history`, the newest first.
std::vector<std::wstring> newestFirst(HistoryW* history) {
  std::vector<std::wstring> lines;
  HistEventW event;
  for (int found = history_w(history, &event, H_FIRST); found >= 0;
       found = history_w(history, &event, H_NEXT)) {
    lines.emplace_back(event.str);
  }
  return lines;
}

}  // namespace

unsigned char EditedLines::onSearch(EditLine* editor, int) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  auto& self = *static_cast<EditedLines*>(data);
  const LineInfoW* info = el_wline(editor);
  const std::wstring before(info->buffer, info->lastchar);
  const std::vector<std::wstring> lines = newestFirst(self.lineHistory_);
  std::wstring typed;
  std::size_t shown = lines.size();  // the line matched, or none
  bool failed = false;
  // Finds the first line at or older than `from` that holds what is typed; a failed search
  // leaves the last match shown, as bash does.
  const auto find = [&](std::size_t from) {
    std::size_t at = from;
    while (at < lines.size() && lines[at].find(typed) == std::wstring::npos) ++at;
    failed = at == lines.size();
    if (!failed) shown = at;
  };
  const auto current = [&] { return shown < lines.size() ? lines[shown] : before; };
  while (true) {
    self.showLine(std::string("(history search") + (failed ? ", no match" : "") + ") '" +
                      bytesOf(typed) + "': ",
                  current());
    wchar_t key = 0;
    if (el_wgetc(editor, &key) != 1) {
      self.showLine(kPrompt, before);
      return CC_EOF;
    }
    if (key == L'\x1b' && keyFollows()) {
      // An arrow or another key that sends a sequence: it keeps the line found and acts on it,
      // as any other control key does, rather than giving the line back and typing the rest.
      std::wstring sequence = readEscapeSequence(editor);
      self.showLine(kPrompt, current());
      el_wpush(editor, sequence.c_str());
      return CC_REFRESH;
    }
    if (key == L'\x1b' || key == L'\x07') {
      self.showLine(kPrompt, before);
      return CC_REFRESH;
    }
    if (key == L'\x12') {
      find(shown < lines.size() ? shown + 1 : 0);
    } else if (key == L'\x7f' || key == L'\b') {
      if (!typed.empty()) typed.pop_back();
      shown = lines.size();
      find(0);
    } else if (key < L' ') {
      // Any other control key keeps the line found and acts on it as it would: Enter runs it.
      self.showLine(kPrompt, current());
      const wchar_t pushed[] = {key, L'\0'};
      el_wpush(editor, pushed);
      return CC_REFRESH;
    } else {
      typed += key;
      find(shown < lines.size() ? shown : 0);
    }
  }
}

std::unique_ptr<LineSource> makeLineEditor(CompletionNames completion, std::ostream& warnings) {
  // Lets libedit read and show the characters of the user's language.
  std::setlocale(LC_CTYPE, "");
  return std::make_unique<EditedLines>(
      std::move(completion), historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
      warnings);
}

}  // namespace tolvek_sim
