// The wide file streams: open modes, the line reader in binary and text mode, and writing.
#include "tests/platform/storage/storage_fixture.h"

namespace {

// Checks the wide stream functions against exact bytes in host files. A binary stream holds each
// unit as two bytes, low byte first; a text stream holds one byte a unit and reads CR LF as LF.
// The reading tests write a table row's bytes, drain the file through Pieces and compare the list
// of pieces. The writing tests go the other way and read the closed file back from the host.
class StreamsTest : public StorageTest {
protected:
    // Every piece fgetws gives for the file, until it returns null.
    static std::vector<WideStr> Pieces(const char16_t* path, const char16_t* mode, int count) {
        std::vector<WideStr> pieces;
        WFILE* file = _wfopen(path, mode);
        // EXPECT and a plain return, because ASSERT works only in functions that return void.
        EXPECT_NE(file, nullptr);
        if (!file)
            return pieces;
        // One unit more than fgetws is told of. With a count of 4, a full piece is three units and
        // a terminator.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(count) + 1, u'#');
        while (fgetws(buffer.data(), count, file)) {
            pieces.emplace_back(buffer.data());
            // A reader that never returned null would stop here after 101 pieces and fail the
            // comparison, not hang the test.
            if (pieces.size() > 100)
                break;
        }
        // Null can mean an error as well as the end of the file; feof tells them apart.
        EXPECT_NE(feof(file), 0);
        EXPECT_EQ(fclose(file), 0);
        return pieces;
    }
};

std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first: U+0A00 becomes 00 0A, so a reader that searched single bytes for 0x0A
        // would break the line in the wrong place.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

using PieceList = std::vector<WideStr>;

TEST_F(StreamsTest, BinaryLineReaderGivesLittleEndianUnitsUpToEachLineFeed) {
    const struct {
        const char* label;
        std::string bytes;
        // Passed on to fgetws, which keeps one unit for the terminator: 4 cuts "abcdefg\n" into
        // abc, def and g\n, while 5 just holds "abc\n".
        int count;
        PieceList pieces;
    } cases[] = {
        {"lines", Utf16(u"ab\nc\n"), 260, {u"ab\n", u"c\n"}},
        {"last line without a line feed", Utf16(u"x\ny"), 260, {u"x\n", u"y"}},
        {"long line in pieces", Utf16(u"abcdefg\n"), 4, {u"abc", u"def", u"g\n"}},
        {"line feed exactly at the limit", Utf16(u"abc\nd"), 5, {u"abc\n", u"d"}},
        {"CR stays", Utf16(u"a\r\n"), 260, {u"a\r\n"}},
        {"odd byte at the end ignored", Utf16(u"ab") + "A", 260, {u"ab"}},
        {"only an odd byte", "A", 260, {}},
        {"0x0A00 is no line feed", Utf16(u"\u0A00x\n\u00E9"), 260, {u"\u0A00x\n", u"\u00E9"}},
        {"empty", "", 260, {}},
    };
    for (const auto& c : cases) {
        Write("batch.btr", c.bytes);
        EXPECT_EQ(Pieces(u"\\batch.btr", u"rb+", c.count), c.pieces) << c.label;
    }
}

TEST_F(StreamsTest, TextLineReaderTakesOneByteAUnitAndReadsCrLfAsLf) {
    const struct {
        const char* label;
        std::string bytes;
        // The limit counts units after CR LF has become LF. With 4, "ab\r\n" fits in one piece as
        // ab\n, but "abc\r\n" fills a piece with abc and leaves \n for the next.
        int count;
        PieceList pieces;
    } cases[] = {
        {"CR LF and LF", "[Talvo]\r\nkey=1\n", 260, {u"[Talvo]\n", u"key=1\n"}},
        {"lone CR kept", "a\rb", 260, {u"a\rb"}},
        {"CR at the end", "a\r", 260, {u"a\r"}},
        {"bytes are units", "\xE9t\xE9\r\n", 260, {u"\u00E9t\u00E9\n"}},
        {"long line in pieces", "abcdefg", 4, {u"abc", u"def", u"g"}},
        {"CR LF after a full piece", "abc\r\n", 4, {u"abc", u"\n"}},
        {"CR LF as the last unit", "ab\r\nc", 4, {u"ab\n", u"c"}},
    };
    for (const auto& c : cases) {
        Write("Blue.cfg", c.bytes);
        EXPECT_EQ(Pieces(u"\\blue.cfg", u"r", c.count), c.pieces) << c.label;
    }
}

TEST_F(StreamsTest, ModesOpenCreateTruncateAndAppend) {
    const struct {
        const char16_t* mode;
        bool exists;
        bool opens;
        // No value means the file must not exist afterwards.
        std::optional<std::string> after; // after writing "new" when the stream can write
    } cases[] = {
        {u"r", true, true, "old!"},           {u"rb+", true, true, "new!"},
        {u"r+", true, true, "new!"},          {u"w", true, true, "new"},
        {u"wb+", true, true, "new"},          {u"a", true, true, "old!new"},
        {u"ab+", true, true, "old!new"},      {u"r", false, false, std::nullopt},
        {u"rb+", false, false, std::nullopt}, {u"wb+", false, true, "new"},
        {u"a", false, true, "new"},           {u"x", true, false, "old!"},
        {u"rw", true, false, "old!"},
    };
    for (const auto& c : cases) {
        const std::string label = WideToUtf8(c.mode) + (c.exists ? " existing" : " missing");
        // Earlier rows leave the file behind; removing a missing file is no error.
        std::filesystem::remove(Fs() / "f.txt");
        if (c.exists)
            Write("f.txt", "old!");
        WFILE* file = _wfopen(u"\\f.txt", c.mode);
        EXPECT_EQ(file != nullptr, c.opens) << label;
        if (!c.opens && !c.exists) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << label;
        }
        if (file) {
            // The result is not checked, since an "r" stream has to refuse the write. The file
            // contents decide, once fclose has flushed them.
            fwrite("new", 1, 3, file);
            fclose(file);
        }
        EXPECT_EQ(Exists("f.txt"), c.after.has_value()) << label;
        if (c.after) {
            EXPECT_EQ(Read("f.txt"), *c.after) << label;
        }
    }
}

TEST_F(StreamsTest, UpdateOnAReadOnlyFileIsDenied) {
    Write("locked.btr", "x");
    MakeReadOnly("locked.btr");
    EXPECT_EQ(_wfopen(u"\\locked.btr", u"rb+"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The same file still opens for reading, so it was the update mode that was denied.
    WFILE* reader = _wfopen(u"\\locked.btr", u"rb");
    ASSERT_NE(reader, nullptr);
    fclose(reader);
}

TEST_F(StreamsTest, WritingUnitsInBinaryAndInText) {
    WFILE* binary = _wfopen(u"\\out.btr", u"wb+");
    ASSERT_NE(binary, nullptr);
    // Five units, ten bytes: the byte order mark, k, U+0102, CR and LF.
    EXPECT_GE(fputws(u"\uFEFFk\u0102\r\n", binary), 0);
    // Reading straight after writing, and back.
    EXPECT_EQ(fseek(binary, 2, SEEK_SET), 0);
    WCHAR line[16];
    ASSERT_NE(fgetws(line, 16, binary), nullptr);
    EXPECT_EQ(WideView(line), u"k\u0102\r\n");
    EXPECT_EQ(ftell(binary), 10);
    EXPECT_EQ(fclose(binary), 0);
    // The length is given because the bytes contain zeros; without it the string would end after
    // k.
    EXPECT_EQ(Read("out.btr"), std::string("\xFF\xFE"
                                           "k\0\x02\x01\r\0\n\0",
                                           10));

    WFILE* text = _wfopen(u"\\out.cfg", u"w");
    ASSERT_NE(text, nullptr);
    // U+00E9 fits in one byte, U+20AC does not and becomes '?'. The line feed is written as it is,
    // with no CR added.
    EXPECT_GE(fputws(u"caf\u00E9 \u20AC\n", text), 0);
    EXPECT_EQ(fclose(text), 0);
    EXPECT_EQ(Read("out.cfg"), "caf\xE9 ?\n");
}

} // namespace
