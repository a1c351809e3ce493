// Library files edited byte by byte and cut short, the ELF and PE headers found in them.
#include "testhost/loader/LibraryEdits.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace tolvek::test {

namespace {

// Builds a little-endian number from its highest byte down: bytes 34 12 read with width 2 give
// 0x12, then 0x1234. Reading past the end of the file throws, because of `at`.
std::uint64_t number(const std::string& file, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits where
    // char is signed.
    value = value << 8 | static_cast<unsigned char>(file.at(at + i));
  }
  return value;
}

constexpr unsigned char kTelling[] = {0x00, 0xff, 0x01, 0x80, 0x7f};

}  // namespace

// Bytes are set before the cut, so an offset need only lie inside the uncut file; a change beyond
// the cut is simply dropped with the tail.
std::string LibraryEdit::appliedTo(std::string file) const {
  for (const auto& [at, value] : bytes) file.at(at) = static_cast<char>(value);
  if (size < file.size()) file.resize(size);
  return file;
}

std::string LibraryEdit::text() const {
  std::string text = size == SIZE_MAX ? "" : "cut to " + std::to_string(size) + " bytes";
  for (const auto& [at, value] : bytes) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", value);
    text += (text.empty() ? "byte " : ", byte ") + std::to_string(at) + " = " + byte;
  }
  return text;
}

std::vector<ByteRange> elfHeaders(const std::string& file) {
  const std::size_t tableAt = number(file, 32, 8);
  // With a table at 64 and two entries of 56 bytes, the second range is 64 to 176.
  return {{0, 64}, {tableAt, tableAt + number(file, 56, 2) * number(file, 54, 2)}};
}

ByteRange elfDynamicSection(const std::string& file) {
  const std::size_t tableAt = number(file, 32, 8);
  for (std::size_t i = 0; i < number(file, 56, 2); ++i) {
    const std::size_t at = tableAt + i * 56;
    // Type 2 is PT_DYNAMIC; its file offset is at 8 in the entry and its file size at 32. Without
    // one, the empty range returned below adds nothing to the draw in randomEdits.
    if (number(file, at, 4) == 2) {
      const std::size_t offset = number(file, at + 8, 8);
      return {offset, offset + number(file, at + 32, 8)};
    }
  }
  return {0, 0};
}

std::vector<ByteRange> peHeaders(const std::string& file) {
  const std::size_t pe = number(file, 0x3c, 4);
  const std::size_t optionalSize = number(file, pe + 20, 2);
  const std::size_t sectionsAt = pe + 24 + optionalSize;
  // The PE signature itself is left out. With the PE header at 128, an optional header of 240
  // bytes and one section, the section table runs from 392 to 432.
  return {{0x3c, 0x40},
          {pe + 4, pe + 24 + optionalSize},
          {sectionsAt, sectionsAt + number(file, pe + 6, 2) * 40}};
}

std::vector<LibraryEdit> singleByteEdits(const std::string& file,
                                         const std::vector<ByteRange>& ranges,
                                         const std::vector<unsigned char>& values) {
  std::vector<LibraryEdit> edits;
  for (const ByteRange& range : ranges) {
    for (std::size_t at = range.begin; at < range.end; ++at) {
      for (const unsigned char value : values) {
        if (static_cast<unsigned char>(file.at(at)) != value) edits.push_back({{{at, value}}});
      }
    }
  }
  return edits;
}

std::size_t elfLoadedEnd(const std::string& file) {
  const std::size_t tableAt = number(file, 32, 8);
  std::size_t end = 0;
  for (std::size_t i = 0; i < number(file, 56, 2); ++i) {
    const std::size_t at = tableAt + i * 56;
    // Only PT_LOAD entries count, and the maximum is taken so that their order in the table does
    // not matter.
    if (number(file, at, 4) == 1)
      end = std::max(end, number(file, at + 8, 8) + number(file, at + 32, 8));
  }
  return end;
}

std::size_t peLoadedEnd(const std::string& file) {
  const std::size_t pe = number(file, 0x3c, 4);
  const std::size_t sectionsAt = pe + 24 + number(file, pe + 20, 2);
  std::size_t end = 0;
  for (std::size_t i = 0; i < number(file, pe + 6, 2); ++i) {
    const std::size_t at = sectionsAt + i * 40;
    end = std::max(end, number(file, at + 20, 4) + number(file, at + 16, 4));
  }
  return end;
}

std::vector<LibraryEdit> truncations(const std::string& file, const std::vector<ByteRange>& headers,
                                     std::size_t loadedEnd, std::size_t count) {
  std::vector<LibraryEdit> edits;
  // Multiplying first keeps the spacing even: 1000 bytes and a count of 40 give 0, 25, up to 975.
  // The first cut leaves an empty file.
  for (std::size_t k = 0; k < count; ++k) edits.push_back({{}, k * loadedEnd / count});
  for (const ByteRange& range : headers) {
    for (const std::size_t size : {range.begin + 1, range.end - 1, range.end}) {
      // A cut at or past the file's length would change nothing. This also drops the wrapped `end
      // - 1` of a range that ends at 0.
      if (size < file.size()) edits.push_back({{}, size});
    }
  }
  return edits;
}

std::vector<LibraryEdit> randomEdits(const std::string& file, const std::vector<ByteRange>& ranges,
                                     std::size_t count, std::uint64_t seed) {
  std::size_t total = 0;
  for (const ByteRange& range : ranges) total += range.end - range.begin;
  // mt19937_64's numbers are the same everywhere; the standard's distributions are not.
  std::mt19937_64 random(seed);
  // Each call uses up one number, so adding or reordering draws changes the later edits of a seed.
  // The bound must not be 0, hence `ranges` must hold at least one byte.
  const auto below = [&random](std::uint64_t bound) { return random() % bound; };
  std::vector<LibraryEdit> edits;
  while (edits.size() < count) {
    LibraryEdit edit;
    for (std::uint64_t n = below(4) + 1; n > 0; --n) {
      std::size_t at = below(total);
      // Treats the ranges as laid end to end: with 60 to 64 and 132 to 392, a draw of 10 passes
      // the first, becomes 6 and lands on 138.
      for (const ByteRange& range : ranges) {
        if (at < range.end - range.begin) {
          at += range.begin;
          break;
        }
        at -= range.end - range.begin;
      }
      const unsigned char was = static_cast<unsigned char>(file.at(at));
      unsigned char value = 0;
      switch (below(3)) {
        case 0:
          value = kTelling[below(sizeof kTelling)];
          break;
        case 1:
          value = static_cast<unsigned char>(below(256));
          break;
        default: {
          const int step = static_cast<int>(below(8)) + 1;
          // The cast wraps at the ends: 0xff plus 1 becomes 0x00.
          value = static_cast<unsigned char>(below(2) == 0 ? was + step : was - step);
        }
      }
      edit.bytes.push_back({at, value});
    }
    // One offset may be drawn twice, and appliedTo lets the last value win, so only that one is
    // compared. An edit that leaves the file as it was is dropped and another drawn in its place.
    std::map<std::size_t, unsigned char> last;
    for (const auto& [at, value] : edit.bytes) last[at] = value;
    bool changes = false;
    for (const auto& [at, value] : last) {
      changes = changes || static_cast<unsigned char>(file.at(at)) != value;
    }
    if (changes) edits.push_back(edit);
  }
  return edits;
}

}  // namespace tolvek::test
