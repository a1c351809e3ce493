// The trace's bytes gathered in one block and written out when it fills, is flushed or goes.
#include "testhost/TraceBuffer.h"

namespace testhost {

TraceBuffer::TraceBuffer(std::ostream& out)
    : out_(out),
      bytes_(std::make_unique<char[]>(kCapacity)),
      next_(bytes_.get()),
      end_(bytes_.get() + kCapacity) {}

TraceBuffer::~TraceBuffer() { writeOut(); }

void TraceBuffer::writeOut() {
  if (next_ == bytes_.get()) return;
  out_.write(bytes_.get(), next_ - bytes_.get());
  next_ = bytes_.get();
}

void TraceBuffer::append(const char* text, std::size_t size) {
  if (static_cast<std::size_t>(end_ - next_) >= size) {
    put(text, size);
    return;
  }
  writeOut();
  // The buffer is empty by now, so a text as large as all of it can go straight to the stream
  // without overtaking earlier bytes.
  if (size >= kCapacity) {
    out_.write(text, static_cast<std::streamsize>(size));
  } else {
    put(text, size);
  }
}

void TraceBuffer::flush() {
  writeOut();
  out_.flush();
}

}  // namespace testhost
