/*
 * Exercises StreamReader on pipes whose write end is already closed, so reads end at end of input
 * instead of blocking. ReadPiece fills a caller's buffer with at most capacity minus one bytes of
 * a line plus a terminator, ReadByte takes single bytes from the same buffered input, and both
 * keep reporting the end once it has been reached.
 */
#include "platform/stream_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace zav {
namespace {

// A pipe holding `content`, its write end closed: the reader sees its end.
class PipeInput {
 public:
  explicit PipeInput(const std::string& content) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    readFd_ = fds[0];
    EXPECT_EQ(::write(fds[1], content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ::close(fds[1]);
  }
  ~PipeInput() { ::close(readFd_); }
  int fd() const { return readFd_; }

 private:
  int readFd_;
};

// Collects pieces until ReadPiece reports the end, taking each buffer as a terminated string.
std::vector<std::string> Pieces(StreamReader& reader, size_t capacity) {
  std::vector<std::string> pieces;
  std::vector<char> buffer(capacity);
  while (reader.ReadPiece(buffer.data(), capacity)) pieces.emplace_back(buffer.data());
  return pieces;
}

TEST(StreamReaderTest, LinesComeInPiecesUpToTheCapacity) {
  std::string longLine(200, 'a');
  PipeInput input("help\n" + longLine + "\n\nlast");
  StreamReader reader(input.fd(), nullptr);
  // With capacity 190 the 200-byte line gives 189 bytes, leaving room for the terminator, then the
  // other 11 with their newline; the empty line comes back as a piece of its own.
  EXPECT_EQ(Pieces(reader, 190),
            (std::vector<std::string>{"help\n", std::string(189, 'a'), std::string(11, 'a') + "\n",
                                      "\n", "last"}));
  // The end stays the end.
  char buffer[8];
  EXPECT_FALSE(reader.ReadPiece(buffer, sizeof buffer));
  EXPECT_EQ(reader.ReadByte(), -1);
}

TEST(StreamReaderTest, BytesAndPiecesShareOneBuffer) {
  PipeInput input("xy\nline\n");
  int waits = 0;
  StreamReader reader(input.fd(), [&waits] { ++waits; });
  EXPECT_EQ(reader.ReadByte(), 'x');
  char buffer[190];
  ASSERT_TRUE(reader.ReadPiece(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), "y\n");
  EXPECT_EQ(reader.ReadByte(), 'l');
  ASSERT_TRUE(reader.ReadPiece(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), "ine\n");
  EXPECT_EQ(reader.ReadByte(), -1);
  // The host's wait ran before each read that could block.
  EXPECT_GE(waits, 2);
}

TEST(StreamReaderTest, EmptyInputEndsAtOnce) {
  PipeInput input("");
  StreamReader reader(input.fd(), nullptr);
  // Prefilled so the test shows that reaching the end also leaves an empty string in the buffer.
  char buffer[190] = "stale";
  EXPECT_FALSE(reader.ReadPiece(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
}  // namespace zav
