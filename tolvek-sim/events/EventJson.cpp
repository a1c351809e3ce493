// The JSON object of each of the session's events, field by field.
#include "tolvek-sim/events/EventJson.h"

#include "support/JsonText.h"
#include "support/NumberText.h"

namespace tolvek_sim {

namespace {

/// Writes the fields of one object in a string, each text within its limit.
class Fields {
 public:
  // The limit counts the bytes of each value, not of the whole object: names, numbers and the note
  // added to a cut text come on top of it.
  explicit Fields(std::size_t mostTextBytes) : most_(mostTextBytes) {}

  /// `given` escaped as the log shows it (support::escapedControls): the pages are sent no
  /// control character.
  Fields& text(std::string_view name, std::string_view given) {
    // Escaping comes before the cut, so the limit applies to the escaped bytes.
    return shown(name, support::escapedControls(given));
  }
  /// `value`, escaped as the log shows it already.
  Fields& shown(std::string_view name, std::string_view value) {
    key(name);
    if (value.size() <= most_) {
      support::appendJsonString(out_, value);
      return *this;
    }
    // The texts are UTF-8 (ShownLines escapes any other byte): no character is cut in two.
    std::size_t end = most_;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    // With a limit of 5 and the 6 bytes of "abcdé", `end` starts inside the é and steps back to 4,
    // so "abcd" is kept and 2 bytes are told as left out. Reading value[end] stays in range, as
    // the value is longer than the limit here.
    support::appendJsonString(out_, std::string(value.substr(0, end)) + "... (" +
                                        std::to_string(value.size() - end) +
                                        " bytes more: the terminal shows the whole line)");
    return *this;
  }
  Fields& integer(std::string_view name, std::int64_t value) {
    key(name);
    out_ += std::to_string(value);
    return *this;
  }
  Fields& boolean(std::string_view name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
    return *this;
  }
  Fields& vector(std::string_view name, const Vector& value) {
    key(name);
    out_ += '[';
    for (const float component : {value.x, value.y, value.z}) {
      // Only the first component finds the bracket just written at the end of `out_`, so the
      // commas fall between the numbers.
      if (out_.back() != '[') out_ += ',';
      char digits[support::kMaxJsonNumberLength];
      const char* end = support::writeJsonNumber(digits, component);
      if (end == nullptr) {
        // No number came back: null holds its place, so that the array keeps its three elements.
        out_ += "null";
      } else {
        out_.append(digits, static_cast<std::size_t>(end - digits));
      }
    }
    out_ += ']';
    return *this;
  }
  Fields& null(std::string_view name) {
    key(name);
    out_ += "null";
    return *this;
  }
  // Closes the object that the first key() opened, so at least one field must come before it. It
  // moves `out_` away: call it once, last.
  std::string take() { return std::move(out_) + "}"; }

 private:
  void key(std::string_view name) {
    // An empty `out_` marks the first field: a kind, then a tick of 5, give
    // {"kind":"goal","tick":5 so far. Names are not checked for duplicates, so an object's fields
    // must each have their own.
    out_ += out_.empty() ? '{' : ',';
    support::appendJsonString(out_, name);
    out_ += ':';
  }

  std::size_t most_;
  std::string out_;
};

const char* originName(LineRun::Origin origin) {
  switch (origin) {
    case LineRun::Origin::Typed:
      return "typed";
    case LineRun::Origin::Page:
      return "page";
    case LineRun::Origin::Script:
      return "script";
  }
  return "";
}

const char* changeName(BoxNews::Change change) {
  switch (change) {
    case BoxNews::Change::On:
      return "on";
    case BoxNews::Change::Off:
      return "off";
    case BoxNews::Change::OffAlready:
      return "offAlready";
    case BoxNews::Change::Placed:
      return "placed";
    case BoxNews::Change::Drawn:
      return "drawn";
    case BoxNews::Change::Nothing:
      return "nothing";
  }
  return "";
}

const char* reasonName(BoxNews::Reason reason) {
  switch (reason) {
    case BoxNews::Reason::None:
      return "";
    case BoxNews::Reason::NoCar:
      return "noCar";
    case BoxNews::Reason::OnAlready:
      return "onAlready";
    case BoxNews::Reason::FreePlayIsOff:
      return "freePlayIsOff";
  }
  return "";
}

// The line as given goes under "line", because eventJson() uses "text" for the line the log shows.
// File and number are sent for each origin, as the struct holds them.
void add(Fields& json, const LineRun& line) {
  json.text("kind", "line").text("origin", originName(line.origin)).text("line", line.text);
  json.text("file", line.file).integer("number", line.number);
}

void add(Fields& json, const ErrorEvent& error) {
  json.text("kind", "error").text("where", error.where).text("message", error.message);
}

void add(Fields& json, const NoticeEvent& notice) {
  json.text("kind", "notice").text("where", notice.where).text("message", notice.message);
}

void add(Fields& json, const BoxNews& news) {
  json.text("kind", "box").text("change", changeName(news.change));
  json.text("reason", reasonName(news.reason)).text("command", news.command);
  json.integer("tick", news.tick);
  news.car ? json.vector("car", *news.car) : json.null("car");
  // Sent whatever the change is, so a reader must look at "change" before taking them for a box
  // that was drawn.
  json.vector("from", news.from).vector("to", news.to).boolean("moving", news.moving);
}

void add(Fields& json, const Bounce& bounce) {
  // `face` turns into a string_view that ends at its zero byte, so the array of three must hold at
  // most two characters.
  json.text("kind", "bounce").integer("tick", bounce.tick).text("face", bounce.face);
  json.vector("before", bounce.before).vector("after", bounce.after);
  json.boolean("changed", bounce.changed);
}

void add(Fields& json, const BounceRun& run) {
  json.text("kind", "bounces").integer("first", run.first).integer("last", run.last);
  json.integer("count", run.count).text("face", run.face);
  json.vector("before", run.before).vector("after", run.after).boolean("resting", run.resting);
}

void add(Fields& json, const Goal& goal) {
  json.text("kind", "goal").integer("tick", goal.tick).text("net", goal.net);
}

void add(Fields& json, const OutputWritten& output) {
  json.text("kind", "output").text("what", output.what).text("where", output.where);
  json.boolean("browser", output.browser);
}

void add(Fields& json, const WarningEvent&) { json.text("kind", "warning"); }

void add(Fields& json, const Summary& summary) {
  json.text("kind", "summary").integer("ticks", summary.ticks).integer("frames", summary.frames);
  json.integer("bounces", summary.bounces).integer("goals", summary.goals);
  json.integer("errors", summary.errors);
  // Null means the ticks were not timed, which is different from a rate of 0.
  summary.ticksPerSecond ? json.integer("ticksPerSecond", *summary.ticksPerSecond)
                         : json.null("ticksPerSecond");
}

void add(Fields& json, const Said&) { json.text("kind", "said"); }

}  // namespace

std::string eventJson(const SessionEvent& event, std::string_view shown,
                      std::size_t mostTextBytes) {
  Fields json(mostTextBytes);
  // The type the variant holds chooses the overload of add(), so a new event type does not compile
  // until it has one.
  std::visit([&](const auto& told) { add(json, told); }, event);
  // By shown() and not text(), as the line comes escaped already; the same limit cuts it.
  json.shown("text", shown);
  return json.take();
}

}  // namespace tolvek_sim
