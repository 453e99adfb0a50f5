/*
 * Checks the memory, file and string streams through the operations they share: a position that
 * reads and writes advance, seeking, resizing and copying. Read returns a short count at the end
 * of the data, whereas ReadBuffer throws EReadError if it cannot fill the request. File tests work
 * in a temporary folder and close each stream by leaving its block before the file is opened
 * again.
 */
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace norvik {
namespace {

// Rewinds first and leaves the position at the end, so a caller's own position is lost.
std::string AllOf(TStream& s) {
  s.SetPosition(0);
  std::string out(static_cast<std::size_t>(s.Size()), '\0');
  s.ReadBuffer(out.data(), static_cast<std::int64_t>(out.size()));
  return out;
}

TEST(Streams, MemoryStreamRoundTrip) {
  TMemoryStream m;
  const std::int32_t n = 0x01020304;
  m.WriteBuffer(&n, sizeof n);
  m.WriteBuffer("abc", 3);
  EXPECT_EQ(m.Size(), 7);
  EXPECT_EQ(m.Position(), 7);
  m.SetPosition(0);
  std::int32_t back = 0;
  m.ReadBuffer(&back, sizeof back);
  EXPECT_EQ(back, n);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 3);  // short read returns what there was
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(m.Read(buf, 8), 0);
  try {
    // Position 5 of 7 leaves two bytes, one fewer than asked for.
    m.SetPosition(5);
    m.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
  // Seeking past the end and writing leaves a zero gap.
  m.Seek(2, TSeekOrigin::soEnd);
  m.WriteBuffer("z", 1);
  EXPECT_EQ(m.Size(), 10);
  // The explicit length is needed because a plain literal would end at its first zero byte.
  EXPECT_EQ(m.View().substr(7), std::string("\0\0z", 3));
  m.SetSize(4);
  // Shrinking pulls the position back from 10 to the new end.
  EXPECT_EQ(m.Position(), 4);
  EXPECT_EQ(m.Seek(-1, TSeekOrigin::soCurrent), 3);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
}

TEST(Streams, FileStreamRoundTripAndErrors) {
  test::TempDir dir;
  const std::string name = dir.file("data.bin");
  {
    TFileStream f(name, fmCreate);
    std::string payload(100000, '\0');
    // A varying pattern lets the later read prove which byte it got; one repeated value could not.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    f.WriteBuffer(payload.data(), static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(f.Size(), 100000);
    f.SetSize(50000);
    EXPECT_EQ(f.Size(), 50000);
    EXPECT_EQ(f.Position(), 50000);
  }
  {
    TFileStream f(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.Size(), 50000);
    f.Seek(-10, TSeekOrigin::soEnd);
    char c[10];
    f.ReadBuffer(c, 10);
    // Ten bytes before the end is offset 49990, so c[9] is byte 49999, the last one kept after the
    // cut.
    EXPECT_EQ(static_cast<unsigned char>(c[9]), static_cast<unsigned char>(49999 * 7));
    EXPECT_THROW(f.ReadBuffer(c, 1), EReadError);
    EXPECT_THROW(f.WriteBuffer(c, 1), EWriteError);  // opened for reading only
  }
  try {
    TFileStream f(dir.file("missing.bin"), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file " + dir.file("missing.bin"));
  }
  try {
    // Creating a file does not create the folders above it.
    TFileStream f(dir.file("no/such/folder.bin"), fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message, "Cannot create file " + dir.file("no/such/folder.bin"));
  }
  EXPECT_THROW(TFileStream(dir.path().string(), fmOpenRead), EFOpenError);

  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Size(), 50000);
  EXPECT_EQ(m.Position(), 0);
  m.SaveToFile(dir.file("copy.bin"));
  EXPECT_EQ(std::filesystem::file_size(dir.file("copy.bin")), 50000u);
}

TEST(Streams, CopyFrom) {
  TStringStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(7);
  // Count 0 copies the whole source from its start.
  EXPECT_EQ(target.CopyFrom(source, 0), 10);
  EXPECT_EQ(target.View(), "0123456789");
  // Copying starts at the source's position when a count is given, and appends "234" at the
  // target's position, 10.
  source.SetPosition(2);
  EXPECT_EQ(target.CopyFrom(source, 3), 3);
  EXPECT_EQ(target.View(), "0123456789234");
  // Only two characters remain, so asking for five raises an error and does not settle for a short
  // copy.
  source.SetPosition(8);
  EXPECT_THROW(target.CopyFrom(source, 5), EReadError);
  // A large copy crosses the chunk size.
  TMemoryStream big;
  std::string data(200000, 'q');
  // A distinct last byte shows up a lost or misplaced tail.
  data[199999] = 'e';
  big.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  TStringStream out;
  out.CopyFrom(big, 0);
  EXPECT_EQ(out.DataString(), data);
}

TEST(Streams, StringStream) {
  TStringStream s("hello world");
  EXPECT_EQ(s.ReadString(5), "hello");
  s.WriteString("!!");  // overwrites and cuts at the end of what was written
  EXPECT_EQ(s.DataString(), "hello!!");
  // Unlike the memory stream, this one does not let the position go past the end.
  EXPECT_EQ(s.Seek(100, TSeekOrigin::soBeginning), 7);  // clamped
  EXPECT_EQ(s.Seek(-100, TSeekOrigin::soCurrent), 0);
  EXPECT_EQ(s.ReadString(100), "hello!!");
  s.SetSize(3);
  EXPECT_EQ(s.DataString(), "hel");
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(AllOf(s), "hel");
  TStringStream binary(std::string("a\0b", 3));
  EXPECT_EQ(binary.Size(), 3);
}

}  // namespace
}  // namespace norvik
