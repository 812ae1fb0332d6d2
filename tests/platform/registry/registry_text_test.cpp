// Reading and writing the .reg text form of the registry.
#include "platform/registry/registry_data.h"

#include "platform/registry/registry.h"

#include <gtest/gtest.h>

namespace {

using registry::FormatRegText;
using registry::ParseRegText;
using registry::RegistryData;
using registry::Root;

// Takes ints so that values such as 0xFF and character literals can stand in the braces without
// casts; each is cut to its low eight bits.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values)
        bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

// Gives the stored form of a string value: UTF-16 code units, low byte first, with the terminator
// counted in. u"x" becomes 78 00 00 00 and an empty text still gives two zero bytes.
std::vector<BYTE> TextBytes(const WideStr& text) {
    std::vector<BYTE> bytes;
    for (WCHAR c : text + u'\0') {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

// Raw string literals hold bare LF, while FormatRegText ends its lines with CR LF, so expected
// texts pass through here first. The input must not hold CR LF already, or the CR would be
// doubled.
std::string Crlf(std::string_view lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and can't stand in a
// function that returns one. After a failed parse the test is marked failed but carries on with
// whatever was read.
RegistryData MustParse(std::string_view text) {
    RegistryData data;
    std::string error;
    EXPECT_TRUE(ParseRegText(text, data, &error)) << error;
    return data;
}

// The pointer leads into the registry passed in, so that object must outlive it. Null means that
// the value was not found; a value with no bytes gives a pointer to an empty vector.
const std::vector<BYTE>* Data(const RegistryData& data, Root root, WideView path, WideView name) {
    const auto* value = data.FindValue(root, path, name);
    return value ? &value->data : nullptr;
}

// The file as we write it; reading and writing it again must give the same bytes.
constexpr std::string_view kCanonical = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Microsoft\home\keys\113]
@="Talvo ▶ Меню"
"Open"="\\Program Files\\Talvo\\Osmik.lnk"
"DefaultBak"="say \"hi\" 😀"

[HKEY_CURRENT_USER\Software\Osmik]
"RowsNum"=dword:00000014
"Key"=dword:ffffffff
"SkinName"=""
"Blob"=hex:00,01,fe,ff
"Empty"=hex:
"Path"=hex(2):25,00,00,00
"List"=hex(7):61,00,00,00,00,00
"Odd"=hex(1):61,00,62
"Short"=hex(4):01,02,03
"Big"=hex(12345):07
"Long"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\
  2f,30,31

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Rai\:MSStart]
"1"="appman.exe -s BootApps :MSStart tpcutil.dll AMStart"
"@"=dword:00000001
)";

// The text comparison alone could pass if reader and writer shared a mistake, so the stored bytes
// and types are checked on their own as well.
TEST(RegistryTextTest, WrittenTextReadsBackToTheSameValuesAndBytes) {
    const std::string text = Crlf(kCanonical);
    const RegistryData data = MustParse(text);
    EXPECT_EQ(FormatRegText(data), text);

    // The leading backslash and the changed case are deliberate: lookup has to find the key that
    // the text spells Software\Microsoft\home\keys\113.
    const WideView soft = u"\\software\\microsoft\\HOME\\keys\\113";
    // The line starting with @ sets the default value, which is looked up by the empty name.
    EXPECT_EQ(*Data(data, Root::CurrentUser, soft, u""), TextBytes(u"Talvo ▶ Меню"));
    EXPECT_EQ(*Data(data, Root::CurrentUser, soft, u"open"),
              TextBytes(u"\\Program Files\\Talvo\\Osmik.lnk"));
    // The emoji lies outside the 16-bit range, so it must come through UTF-8 as a surrogate pair,
    // and the escaped quotes must lose their backslashes.
    EXPECT_EQ(*Data(data, Root::CurrentUser, soft, u"DefaultBak"), TextBytes(u"say \"hi\" 😀"));
    const WideView osmik = u"Software\\Osmik";
    // A dword is written as a number with its highest digit first but stored low byte first:
    // 00000014 becomes 14 00 00 00.
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u"RowsNum"), Bytes({0x14, 0, 0, 0}));
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u"SkinName"), Bytes({0, 0}));
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u"Blob"), Bytes({0, 1, 0xFE, 0xFF}));
    // The bytes run from 00 to 31 hex over three lines, which makes 32 hex, or 50; a lost or
    // doubled byte at a continuation would change the size.
    EXPECT_EQ(Data(data, Root::CurrentUser, osmik, u"Long")->size(), 0x32u);
    // The number in the brackets is hexadecimal and need not be one of the known types; it is kept
    // as it stands.
    EXPECT_EQ(data.FindValue(Root::CurrentUser, osmik, u"Big")->type, 0x12345u);
    // Three bytes can't be whole UTF-16 units, so the value is written as hex(1), yet its type
    // must still be that of a string.
    EXPECT_EQ(data.FindValue(Root::CurrentUser, osmik, u"Odd")->type, REG_SZ);
    // A value named "@" is not the default value.
    const WideView start = u"SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart";
    EXPECT_NE(data.FindValue(Root::LocalMachine, start, u"@"), nullptr);
    EXPECT_EQ(data.FindValue(Root::LocalMachine, start, u""), nullptr);
    // Keys that only lead to others are there, without a section of their own.
    EXPECT_NE(data.FindKey(Root::CurrentUser, u"Software\\Microsoft"), nullptr);
}

// Each case goes through the writer and back through the reader, so the chosen spelling must be
// the expected one and must also lose nothing.
TEST(RegistryTextTest, ValuesTheTextFormCannotQuoteAreWrittenAsHex) {
    struct Case {
        DWORD type;
        std::vector<BYTE> data;
        std::string line;
    };
    // A string is quoted only if its bytes are exactly one text and one terminator. An inner or
    // second terminator, a missing one, no data, half a surrogate pair (D800) or a line feed all
    // force hex(1), while a tab may stay in quotes. A REG_DWORD needs exactly four bytes for the
    // dword form: 78 56 34 12 gives 12345678, and five bytes give hex(4).
    const Case cases[] = {
        {REG_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0}), R"("v"=hex(1):61,00,00,00,62,00,00,00)"},
        {REG_SZ, Bytes({'a', 0, 0, 0, 0, 0}), R"("v"=hex(1):61,00,00,00,00,00)"},
        {REG_SZ, Bytes({'a', 0}), R"("v"=hex(1):61,00)"},
        {REG_SZ, Bytes({}), R"("v"=hex(1):)"},
        {REG_SZ, Bytes({0x00, 0xD8, 0, 0}), R"("v"=hex(1):00,d8,00,00)"},
        {REG_SZ, Bytes({'\n', 0, 0, 0}), R"("v"=hex(1):0a,00,00,00)"},
        {REG_SZ, Bytes({'\t', 0, 0, 0}), "\"v\"=\"\t\""},
        {REG_DWORD, Bytes({1, 2, 3, 4, 5}), R"("v"=hex(4):01,02,03,04,05)"},
        {REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12}), R"("v"=dword:12345678)"},
        {REG_NONE, Bytes({9}), R"("v"=hex(0):09)"},
        {REG_MULTI_SZ, TextBytes(u"x"), R"("v"=hex(7):78,00,00,00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RegistryData data;
        auto key = data.RootKey(Root::CurrentUser)->EnsureChild(u"K", nullptr);
        key->SetValue(u"v", c.type, c.data);
        const std::string text = FormatRegText(data);
        // Compares the whole file, so a stray section, an extra blank line or a second value would
        // also fail.
        EXPECT_EQ(text, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n" +
                            c.line + "\r\n");
        const RegistryData back = MustParse(text);
        const auto* value = back.FindValue(Root::CurrentUser, u"K", u"v");
        ASSERT_NE(value, nullptr);
        // Type and data are both compared, since five bytes under hex(4) must come back as a
        // REG_DWORD of five bytes, not cut to four.
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

// Sections are applied from top to bottom, so the result depends on their order: a deletion
// affects what came before it, and a later section can create the key anew.
TEST(RegistryTextTest, ImportMergesSectionsAndLaterLinesWin) {
    const RegistryData data = MustParse(R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Osmik]
"Delay"=dword:000001f4
"Key"=dword:000000c1
"Gone"="x"
@="first"

[HKEY_CURRENT_USER\Software\Osmik\Old\Deeper]
"x"=dword:00000001

[HKEY_CURRENT_USER\Software\Doomed]
"x"=dword:00000001

[-HKEY_CURRENT_USER\software\doomed]
"ignored"=dword:00000001

[-HKEY_CURRENT_USER\Software\NeverThere]

[hkcu\SOFTWARE\OSMIK]
"DELAY"=dword:000003e8
"gone"=-
@=-
@="second"

[-HKEY_CURRENT_USER\Software\Osmik\Old]

[HKEY_CURRENT_USER\Software\Osmik\Old]
"fresh"=dword:00000002
)");
    const WideView osmik = u"Software\\Osmik";
    // "DELAY" replaces "Delay" because names match without regard to case; 3e8 hex is stored as E8
    // 03 00 00.
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u"delay"), Bytes({0xE8, 3, 0, 0}));
    // Opening the same key a second time, here by its short root name, adds to it and leaves
    // values it doesn't mention alone.
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u"Key"), Bytes({0xC1, 0, 0, 0}));
    EXPECT_EQ(Data(data, Root::CurrentUser, osmik, u"Gone"), nullptr);
    // The default value is removed by @=- and then set again, so the deletion must not outlast its
    // own line.
    EXPECT_EQ(*Data(data, Root::CurrentUser, osmik, u""), TextBytes(u"second"));
    // The value line under the deleting section must be accepted but must not bring the key back.
    // Deleting a key that was never there is no error either.
    EXPECT_EQ(data.FindKey(Root::CurrentUser, u"Software\\Doomed"), nullptr);
    // Deleting Old takes its subkeys along, so Deeper stays gone although Old itself is created
    // again afterwards.
    EXPECT_EQ(data.FindKey(Root::CurrentUser, u"Software\\Osmik\\Old\\Deeper"), nullptr);
    EXPECT_NE(Data(data, Root::CurrentUser, u"Software\\Osmik\\Old", u"fresh"), nullptr);

    // The first spelling of a key and a value name is the one written; a replaced value keeps its
    // place and the default value set again goes last.
    EXPECT_EQ(FormatRegText(data), Crlf(R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Osmik]
"Delay"=dword:000003e8
"Key"=dword:000000c1
@="second"

[HKEY_CURRENT_USER\Software\Osmik\Old]
"fresh"=dword:00000002
)"));
}

TEST(RegistryTextTest, EncodingsLineEndsAndLenientSpellingsAreRead) {
    // The Ω is what tells the encodings apart: it takes two bytes in UTF-8 and one 16-bit unit in
    // UTF-16, so a wrong decoding shows up in the value.
    const std::string body =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
        "\"v\"=\"Ωmega\"\r\n";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // Both UTF-16 texts come from the same code units and differ only in byte order, matching the
    // marks they start with.
    for (WCHAR c : Utf8ToWide(body)) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    const std::string header = "Windows Registry Editor Version 5.00\n";
    // Every text here must give the same value. In the hex list a9,03 is Ω (U+03A9) low byte
    // first, split over indented lines, and the comma after the last byte is allowed.
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", body},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + body},
        {"UTF-16LE", utf16le},
        {"UTF-16BE", utf16be},
        {"LF line ends and comments",
         header + "; settings\n  [HKEY_CURRENT_USER\\K]  \n\t; more\n\"v\"=\"Ωmega\"\n"},
        {"short root, blanks around =, no final line end",
         header + "[HKCU\\K]\n\"v\" = \"Ωmega\" "},
        {"hex list over continuation lines",
         header + "[HKEY_CURRENT_USER\\K]\n\"v\"=HEX(1):a9,03,6d,00,\\\n   65,00,67,\\\n"
                  "  00,61,00,00,00,\n"},
        {"leading and trailing backslashes in the section",
         header + "[HKEY_CURRENT_USER\\\\K\\]\n\"v\"=\"Ωmega\"\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const RegistryData data = MustParse(text);
        const auto* value = Data(data, Root::CurrentUser, u"K", u"v");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, TextBytes(u"Ωmega"));
    }

    // Three spellings of 500: digits missing on the left count as zeros, the keyword may be in
    // capitals, and a byte in a hex list may have a single digit.
    const std::pair<const char*, std::string> numbers[] = {
        {"short dword", header + "[HKEY_CURRENT_USER\\K]\n\"v\"=dword:1f4\n"},
        {"upper case", header + "[HKEY_CURRENT_USER\\K]\n\"v\"=DWORD:000001F4\n"},
        {"raw bytes", header + "[HKEY_CURRENT_USER\\K]\n\"v\"=hex(4):f4,1,0,0\n"},
    };
    for (const auto& [what, text] : numbers) {
        SCOPED_TRACE(what);
        const RegistryData data = MustParse(text);
        const auto* value = data.FindValue(Root::CurrentUser, u"K", u"v");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, REG_DWORD);
        EXPECT_EQ(value->data, Bytes({0xF4, 1, 0, 0}));
    }
}

// The first line decides how the rest is read: under REGEDIT4 string data is in single bytes, also
// inside hex lists, and has to be widened to UTF-16 before it is stored.
TEST(RegistryTextTest, TheOlderExportFormatReadsItsTextInTheWesternCodePage) {
    // "café €5" in the code page's single bytes, quoted and as hex of types 1, 2 and 7.
    const std::string older = "REGEDIT4\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Osmik]\r\n"
                              "\"Name\"=\"caf\xE9 \x80\x35\"\r\n"
                              "\"RowsNum\"=dword:00000007\r\n"
                              "\"Text\"=hex(1):63,61,66,e9,00\r\n"
                              "\"Path\"=hex(2):25,54,45,4d,50,25,00\r\n"
                              "\"List\"=hex(7):61,00,62,00,00\r\n"
                              "\"Blob\"=hex:e9,00\r\n";
    const RegistryData data = MustParse(older);
    const auto value = [&](WideView name) {
        return data.FindValue(Root::CurrentUser, u"Software\\Osmik", name);
    };
    ASSERT_NE(value(u"Name"), nullptr);
    // In the code page E9 is é and 80 is €, which becomes U+20AC; simply adding a zero byte to
    // each would get the second one wrong.
    EXPECT_EQ(value(u"Name")->data, TextBytes(u"café €5"));
    EXPECT_EQ(value(u"RowsNum")->data, Bytes({7, 0, 0, 0}));
    EXPECT_EQ(value(u"Text")->data, TextBytes(u"café"));
    EXPECT_EQ(value(u"Path")->type, REG_EXPAND_SZ);
    // The variable reference is kept as text; reading doesn't expand it.
    EXPECT_EQ(value(u"Path")->data, TextBytes(u"%TEMP%"));
    // Terminators are widened along with the letters, so the five bytes 61 00 62 00 00 become ten.
    EXPECT_EQ(value(u"List")->data, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
    // Plain hex is binary data and must stay as it is, even though its bytes would also pass for a
    // short text.
    EXPECT_EQ(value(u"Blob")->data, Bytes({0xE9, 0}));

    // What is written again is the format of our own, and reads back to the same values.
    const std::string written = FormatRegText(data);
    EXPECT_TRUE(written.starts_with("Windows Registry Editor Version 5.00\r\n")) << written;
    EXPECT_NE(written.find("\"Name\"=\"café €5\""), std::string::npos) << written;
    EXPECT_EQ(FormatRegText(MustParse(written)), written);
}

TEST(RegistryTextTest, MalformedTextIsRejectedWithItsLine) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string section = header + "[HKEY_CURRENT_USER\\K]\n";
    // A path of 300 nested keys, each name harmless by itself, to show that depth is limited too.
    std::string deep = header + "[HKEY_CURRENT_USER";
    for (int i = 0; i < 300; ++i)
        deep += "\\a";
    deep += "]\n";
    const std::pair<std::string, std::string> cases[] = {
        // Even a registry without keys has its header: a file with nothing in it is one whose
        // writing never ended.
        {"", "line 1: the file is empty"},
        {"\r\n  \n", "line 1: the file is empty"},
        {"\xEF\xBB\xBF", "line 1: the file is empty"},
        {"\xFF\xFE", "line 1: the file is empty"},
        {"REGEDIT5\n\n[HKEY_CURRENT_USER\\K]\n", "line 1:"},
        {"\n" + header, "line 1:"},
        {header + "\"v\"=dword:1\n", "line 3:"},
        {header + "[HKEY_CLASSES_ROOT\\K]\n", "line 3:"},
        {header + "[HKEY_CURRENT_USER\\K\n", "line 3:"},
        {header + "[HKEY_CURRENT_USER\\a\\\\b]\n", "line 3:"},
        {header + "[-HKEY_CURRENT_USER]\n", "line 3:"},
        {header + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n", "line 3:"},
        {deep, "line 3:"},
        {header + "[HKEY_CURRENT_USER\\a\x01]\n", "line 3:"},
        {section + "garbage\n", "line 4:"},
        {section + "\"v\"=dword:123456789\n", "line 4:"},
        {section + "\"v\"=dword:xyz\n", "line 4:"},
        {section + "\"v\"=dword:\n", "line 4:"},
        {section + "\"v\"=hex:0g\n", "line 4:"},
        {section + "\"v\"=hex:123\n", "line 4:"},
        {section + "\"v\"=hex:01,,02\n", "line 4:"},
        {section + "\"v\"=hex(zz):01\n", "line 4:"},
        {section + "\"v\"=hex(1:01\n", "line 4:"},
        {section + "\"v\"=\"open\n", "line 4:"},
        {section + "\"v\"=\"text\" more\n", "line 4:"},
        {section + "\"v=1\n", "line 4:"},
        {section + "\"v\" dword:1\n", "line 4:"},
        {section + "\"v\"=sz:1\n", "line 4:"},
        {section + "\"a\x02\"=dword:1\n", "line 4:"},
        {section + "\"v\"=hex:01,\\\n", "line 4:"},
        {section + "\n\"v\"=hex:01,\\\n02,\\\n0x\n", "line 5:"},
        {section + "\"v\"=hex:" + std::string(2 * 1024 * 1024, '0') + "\n", "line 4:"},
        {section + "\"v\"=\"" + std::string(40000, 'x') + "\"\n", "line 4:"},
        {std::string("\xFF\xFE\x41"), "line 1:"},
    };
    for (const auto& [text, where] : cases) {
        // Some of these texts are very long, one over two million characters, so only the start
        // goes into the trace.
        SCOPED_TRACE(text.substr(0, 120));
        RegistryData data;
        std::string error;
        EXPECT_FALSE(ParseRegText(text, data, &error));
        EXPECT_TRUE(error.starts_with(where)) << error;
    }
}

TEST(RegistryTextTest, LargestAcceptedValueReadsBack) {
    // The text is left without a final line end so that more bytes can be appended to the same
    // value below.
    std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=hex:";
    for (std::size_t i = 0; i < registry::kMaxValueBytes; ++i)
        text += i == 0 ? "ab" : ",ab";
    const RegistryData data = MustParse(text);
    EXPECT_EQ(Data(data, Root::CurrentUser, u"K", u"v")->size(), registry::kMaxValueBytes);
    RegistryData tooBig;
    // One byte over the limit must be refused. This call also passes no error string, which the
    // parser has to accept.
    EXPECT_FALSE(ParseRegText(text + ",ab", tooBig, nullptr));
    const std::string written = FormatRegText(data);
    // The writer breaks long hex lists into continuation lines, so the largest value must also be
    // accepted in that longer, indented form.
    EXPECT_EQ(FormatRegText(MustParse(written)), written);
}

} // namespace
