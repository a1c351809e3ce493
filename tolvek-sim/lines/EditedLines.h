// Lines typed at a terminal, edited with libedit: keys, a history kept in a file, Tab completion.
#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/lines/TypedBytes.h"

struct editline;
struct history;
struct historyW;

namespace tolvek_sim {

/// What Tab completes: the names a line may start with, asked afresh at each Tab since a
/// plug-in may register more, and which commands take a file name.
struct CompletionNames {
  std::function<std::vector<std::string>()> names;
  bool (*takesFile)(std::string_view command);
  /// The few words that may follow a name, asked at each Tab after one; may be empty.
  std::function<std::vector<std::string>(std::string_view name)> choices;
};

/// Lines typed at a terminal, edited with libedit on standard input and output: a prompt,
/// the arrow keys and the usual editing keys, a history kept in a file between sessions,
/// and Tab completing the simulator's names and, after a command that takes one, file
/// names. Ctrl-C drops the line being typed and prompts anew; on an empty line it offers to
/// leave, and a second Ctrl-C there ends the lines, as Ctrl-D on an empty line does. Each line
/// comes back with the bytes typed, those that are no character of the user's language too
/// (TypedBytes.h). The history file is a regular file or none: anything else is told, and no
/// history is kept.
class EditedLines final : public LineSource {
 public:
  /// Completes what `completion` gives. The history lives in
  /// `historyFile`, whose folder is made when missing; a history that cannot be read or
  /// kept is told once on `warnings`, and the session goes on without it.
  EditedLines(CompletionNames completion, std::optional<std::filesystem::path> historyFile,
              std::ostream& warnings);
  ~EditedLines() override;
  EditedLines(const EditedLines&) = delete;
  EditedLines& operator=(const EditedLines&) = delete;

  std::optional<std::string> next() override;
  bool typed() const override { return true; }
  bool prompted() const override { return true; }
  const std::string& name() const override { return name_; }
  /// Clears the line being typed (all its rows), runs `write`, and draws the prompt and the
  /// line again below, the cursor where it was; while no line is being typed, runs `write`.
  void showAbove(const std::function<void()>& write) override;

 private:
  /// libedit's Tab key.
  static unsigned char onTab(editline* editor, int key);
  /// libedit's Ctrl-R: searches the history, newest first, for what is typed after it,
  /// under the prompt `(history search) 'text': `; Ctrl-R again finds an older match,
  /// Enter runs the line found, Esc or Ctrl-G gives back the line as it was, and any
  /// other control key keeps the line found and acts on it.
  static unsigned char onSearch(editline* editor, int key);
  /// libedit's prompt: kPrompt, or the search's while one runs.
  static char* promptText(editline* editor);
  /// Clears the prompt and the line being typed (all their rows) from the screen.
  void clearLine();
  /// Draws `prompt` and `line` in place of the prompt and the line being typed.
  void showLine(std::string prompt, const std::wstring& line);
  /// libedit's reading of a character: waits for a key or a stop, whichever comes first,
  /// and ends the line being typed on a stop, a Ctrl-C pressed since the prompt among them.
  static int readCharacter(editline* editor, wchar_t* character);
  /// Makes libedit's editor, on the thread that reads the lines: libedit sets the
  /// terminal's modes once what was written has reached it, which a terminal that takes no
  /// more output makes a wait.
  void startEditor();
  /// Reads the history file, when it is a regular file of at most 16 MiB.
  void loadHistory();
  /// Adds a line, its bytes and the characters typed, to the history and keeps it in the file.
  void addToHistory(const std::string& line, std::wstring_view typed);
  void warn(const std::string& message);

  CompletionNames completion_;
  std::optional<std::filesystem::path> historyFile_;  ///< nothing once it cannot be kept
  std::ostream& warnings_;
  editline* editor_ = nullptr;   ///< made by the first next()
  history* history_;             ///< the lines as bytes, as the file keeps them
  historyW* lineHistory_;        ///< the same lines as characters, as the editor recalls them
  ByteDecoder decoder_;          ///< the bytes typed, as characters
  std::wstring decoded_;         ///< characters decoded and not yet handed to the editor
  unsigned interrupts_ = 0;      ///< the Ctrl-Cs pressed before the line being read began
  bool interrupted_ = false;     ///< the read ended at a Ctrl-C
  bool droppedTyping_ = false;   ///< that Ctrl-C came with something typed on the line
  bool leavingOffered_ = false;  ///< a Ctrl-C on an empty line offered to leave, nothing since
  /// Held while the editor draws, so that what another thread shows (showAbove) comes
  /// between its drawings: from before the prompt until the line is read, but while it
  /// waits for a key.
  std::mutex screen_;
  std::unique_lock<std::mutex> drawing_{screen_, std::defer_lock};
  bool editing_ = false;  ///< a prompt and a line being typed are on the screen
  /// The signals that ask for a stop, whose handlers are the program's while a line is read.
  static constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction stopHandlers_[std::size(kStopSignals)]{};  ///< the program's, as found
  bool stopHandlersBack_ = false;  ///< they are set again since libedit set its own
  std::string name_;
  std::string prompt_ = kPrompt;  ///< what libedit shows before the line
};

/// The list of `choices` below the line being typed, as many on a line of `width` columns
/// as fit, each shown as the log shows text (support::escapedControls).
std::string choicesText(const std::vector<std::string>& choices, std::size_t width);

/// The line editor of main(): the user's history file, warnings on `warnings`.
std::unique_ptr<LineSource> makeLineEditor(CompletionNames completion, std::ostream& warnings);

/// What a Ctrl-C on an empty line says.
inline constexpr const char* kLeaveOffer = "(press Ctrl-C again or Ctrl-D to leave)";

}  // namespace tolvek_sim
