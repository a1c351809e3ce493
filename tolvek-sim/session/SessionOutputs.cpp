// Each output made from the world as it is now, written to its file, and told in the log.
#include "tolvek-sim/session/SessionOutputs.h"

#include <string>
#include <vector>

#include "support/NumberText.h"
#include "tolvek-sim/output/Picture.h"
#include "tolvek-sim/output/Plots.h"
#include "tolvek-sim/output/ReplayPage.h"
#include "tolvek-sim/platform/FileUrl.h"
#include "tolvek-sim/platform/WriteWholeFile.h"
#include "tolvek-sim/session/Legend.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

std::string SessionOutputs::picture() {
  world_.drawFrame();
  const testhost::Canvas& canvas = world_.canvas();
  return svgPicture({canvas.size(), &world_.camera(), &host_.world(), &world_.physics(),
                     canvas.lines(), &world_.recording(), legendLines(host_, world_)});
}

namespace {

/// What an output is called in messages, and in the line that tells where it went.
struct OutputNames {
  const char* what;  ///< "the picture"
  const char* told;  ///< "picture"
};

OutputNames namesOf(SessionOutputs::Output output) {
  switch (output) {
    case SessionOutputs::Output::Picture:
      return {"the picture", "picture"};
    case SessionOutputs::Output::ReplayPage:
      return {"the replay page", "replay"};
    default:
      return {"the plots", "plots"};
  }
}

/// Writes `text` to `path`, `what` ("the picture"), whole or not at all; the reason when it
/// could not ("cannot write the picture "a.svg": Permission denied").
std::optional<std::string> writeWhole(const std::filesystem::path& path, const char* what,
                                      const std::string& text) {
  const Expected<WriteResult> written = writeWholeFile(path, text, Placement::Replace);
  if (written) return {};
  return "cannot write " + std::string(what) + " \"" + path.string() + "\": " + written.reason();
}

}  // namespace

std::string SessionOutputs::replayPageText() const {
  std::vector<std::string> settings = legendLines(host_, world_);
  settings.erase(settings.begin());
  const testhost::Camera& camera = world_.camera();
  const Vector2 canvas = world_.canvas().size();
  settings.push_back(
      "camera at " + vectorText(camera.eye()) + " looking at " + vectorText(camera.target()) +
      ", field of view " + support::floatText(static_cast<float>(camera.fovDegrees())) +
      " degrees, canvas " + std::to_string(canvas.x) + " x " + std::to_string(canvas.y));
  return replayPage({&world_.recording(), settings});
}

std::optional<std::string> SessionOutputs::writeFile(Output output,
                                                     const std::filesystem::path& path) {
  std::string text;
  if (output == Output::Picture) {
    text = picture();
  } else if (output == Output::Plots) {
    text = plotsSvg(world_.recording(), PlotsFor::Picture);
  } else {
    text = replayPageText();
  }
  const OutputNames names = namesOf(output);
  if (std::optional<std::string> error = writeWhole(path, names.what, text)) return error;
  const bool page = output == Output::ReplayPage;
  log_.tell(OutputWritten{names.told, page ? fileUrl(path) : path.string(), page});
  return std::nullopt;
}

bool SessionOutputs::write(Output output, const std::filesystem::path& path) {
  const std::optional<std::string> error = writeFile(output, path);
  if (error) fail(*error);
  return !error;
}

CommandResult SessionOutputs::writeForLine(Output output, const std::string& path, bool typed,
                                           int number) {
  // Typed, a clash names the files alone: the line has no number the person sees.
  std::string role = namesOf(output).what;
  if (!typed) role += " of line " + std::to_string(number);
  // A line may write again what another line wrote: the session's own earlier picture or
  // page is replaced.
  if (std::optional<std::string> clash = files_.clash({std::move(role), path, true})) {
    return CommandError::failed(*clash);
  }
  std::optional<std::string> error = writeFile(output, path);
  if (error && typed) return CommandError::failed(*error);
  if (error) fail(*error);
  return {};
}

void SessionOutputs::fail(const std::string& message) {
  if (!failure_) failure_ = message;
}

void SessionOutputs::check() {
  if (!failure_ && check_) failure_ = check_();
}

}  // namespace tolvek_sim
