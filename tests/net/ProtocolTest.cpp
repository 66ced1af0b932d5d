/*
 * Checks the text that goes out to and comes back from the network: URL encoding, code page 1252,
 * the update query and its reply, reply charsets, feedback forms and mail. Most tests are tables
 * of input and expected output run through one function, with a trace or message naming the row
 * that fails. The mail tests work the other way round as well: helpers split a composed message
 * into lines, pick out a header and decode its encoded words, so that the result can be compared
 * with the text put in.
 */
#include <gtest/gtest.h>

#include "CodePage.h"
#include "Feedback.h"
#include "MailMessage.h"
#include "ProgramIdentity.h"
#include "ReplyCharset.h"
#include "UpdateCheck.h"
#include "UrlEncode.h"

using namespace quillon::net;

namespace {

// Both fields are std::string rather than character pointers so that a case can carry a zero byte
// inside its input.
struct TBytesCase {
  std::string Input;
  std::string Expected;
};

}  // namespace

// A blank becomes a plus sign, so a real plus sign has to become %2B to stay distinct. Encoding
// stops at the first zero byte: the five bytes of the ab, zero, cd case give just "ab".
TEST(UrlEncode, CopiesTheSafeSetAndEncodesEveryOtherByte) {
  const TBytesCase cases[] = {
      {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
      {"a b&c", "a+b%26c"},
      {"~+/=?#%\"<>", "%7E%2B%2F%3D%3F%23%25%22%3C%3E"},
      {"\x01\t\r\n\x7F", "%01%09%0D%0A%7F"},
      {"\x80\xE9\xFF", "%80%E9%FF"},
      {std::string("ab\0cd", 5), "ab"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.Input), c.Expected) << c.Input;
}

// A well-formed character without a place in the code page gives one question mark, however many
// bytes it takes: the four-byte emoji yields a single one. Malformed input is marked byte by byte
// instead, so the five bytes of the overlong and surrogate case yield five.
TEST(CodePage1252, MapsWhatItHoldsAndMarksTheRest) {
  const TBytesCase cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9 \xC2\xA0\xC3\xBF", "caf\xE9 \xA0\xFF"},
      {"\xE2\x82\xAC \xE2\x80\x9C \xC5\xB8", "\x80 \x93 \x9F"},  // euro, left quote, Y diaeresis
      {"\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       "?\xF3"
       "d?"},                             // Polish l and z with accents are missing
      {"\xF0\x9F\x98\x80!", "?!"},        // outside the basic plane
      {"\xC2\x81", "?"},                  // a control the code page has no byte for
      {"\xC3", "?"},                      // cut short
      {"\xC0\xAF\xED\xA0\x80", "?????"},  // overlong and surrogate forms
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCodePage1252(c.Input), c.Expected) << c.Input;
}

// The platform tag comes last in the query, so everything before it can be compared as one
// literal.
TEST(UpdateCheck, RequestKeepsItsKeysInOrderAndNamesThisPlatform) {
  EXPECT_EQ(
      UpdateRequestUrl("http://h/modules/mod_appdb/appdb_websrv.php"),
      std::string("http://h/modules/mod_appdb/appdb_websrv.php?mode=vercheck&app_id=4&app_ver=2.2&app_os=") +
          OsTag);
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_STREQ(OsTag, "Linux64");
#endif
}

namespace {

// An empty pair of braces inside Expected is a record whose fields are all empty, while an empty
// Expected means no records at all.
struct TReplyCase {
  const char* Name;
  std::string Body;
  std::vector<TUpdateData> Expected;
};

}  // namespace

// Bars split a record into its fields and semicolons split the notes into lines that each start
// with "- ", so "a;b" becomes two such lines. A blank line between records keeps its place as an
// empty record, but blank lines and tags at either end vanish. Only the outer ends of the reply
// are trimmed: "  2.7 | a b" loses its leading blanks, yet the version keeps the one before the
// bar.
TEST(UpdateCheck, ParsesEveryReplyShape) {
  const TReplyCase cases[] = {
      {"one record",
       "2.3|new chart;faster fitting|F|U",
       {{"2.3", "- new chart\n- faster fitting", "F", "U"}}},
      {"tag between records",
       "2.4|a|F|U</br>2.3|b|F|U",
       {{"2.4", "- a", "F", "U"}, {"2.3", "- b", "F", "U"}}},
      {"white space only", " \r\n\t \n  ", {}},
      {"empty", "", {}},
      {"blank line between",
       "2.4|a|F|U\r\n\r\n2.3|b|F|U",
       {{"2.4", "- a", "F", "U"}, {}, {"2.3", "- b", "F", "U"}}},
      {"blank line of blanks",
       "2.4|a|F|U\n   \n2.3|b|F|U",
       {{"2.4", "- a", "F", "U"}, {}, {"2.3", "- b", "F", "U"}}},
      {"every line break kind",
       "1|a|F|U\r2|b|F|U\n3|c|F|U\r\n4|d|F|U",
       {{"1", "- a", "F", "U"}, {"2", "- b", "F", "U"}, {"3", "- c", "F", "U"}, {"4", "- d", "F", "U"}}},
      {"tags at both ends", "</br>2.4|a|F|U</br>", {{"2.4", "- a", "F", "U"}}},
      {"tag is case-sensitive", "2.4|a</BR>b|F|U", {{"2.4", "- a</BR>b", "F", "U"}}},
      {"two fields", "2.5|x", {{"2.5", "- x", "", ""}}},
      {"version only", "2.5", {{"2.5", "- ", "", ""}}},
      {"extra field ignored", "2.6|a|F|U|more", {{"2.6", "- a", "F", "U"}}},
      {"inner blanks kept", "  2.7 | a b ;c|F |U  ", {{"2.7 ", "-  a b \n- c", "F ", "U"}}},
      {"empty change entries", "2.8|;|F|U", {{"2.8", "- \n- ", "F", "U"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TUpdateReply reply = ParseUpdateReply(c.Body);
    EXPECT_EQ(reply.Error, "");
    const TUpdatesData& updates = reply.Updates;
    // The loop indexes Expected by the position in updates, so differing sizes must end the test
    // first.
    ASSERT_EQ(updates.size(), c.Expected.size());
    for (std::size_t i = 0; i < updates.size(); ++i) {
      EXPECT_EQ(updates[i].app_ver, c.Expected[i].app_ver) << i;
      EXPECT_EQ(updates[i].changelog, c.Expected[i].changelog) << i;
      EXPECT_EQ(updates[i].file_url, c.Expected[i].file_url) << i;
      EXPECT_EQ(updates[i].updated_files, c.Expected[i].updated_files) << i;
    }
  }
}

TEST(UpdateCheck, NormalisedReplyJoinsRecordsWithCrLf) {
  EXPECT_EQ(ParseUpdateReply("\n 2.4|a|F|U</br>2.3|b|F|U\r2.2|c|F|U \n").Text,
            "2.4|a|F|U\r\n2.3|b|F|U\r\n2.2|c|F|U");
  EXPECT_EQ(ParseUpdateReply(" </br> ").Text, "");
  // The carriage return, the tag and the line feed between the records count as three separate
  // breaks, because the tag keeps the CR and LF from pairing up. At the ends, the control byte,
  // the blank and the tags are all trimmed away.
  EXPECT_EQ(ParseUpdateReply("\x01</br>2.4|a\r</br>\n2.3|b </br>").Text, "2.4|a\r\n\r\n\r\n2.3|b");
}

// A single bad line refuses the whole reply: the image tag case has a good first record and still
// gives no entries. The limits are tested on both sides, with the longest accepted value next to
// one that is a byte or a record longer.
TEST(UpdateCheck, RefusesWhatIsNoListOfVersionsWholeAndAtTheTransferCap) {
  constexpr std::size_t Cap = 4u << 20;  // the largest reply a transfer keeps
  std::string manyRecords;
  // The loop runs one past the limit on purpose. Each record is 10 bytes long, so dropping the
  // first 10 bytes later leaves exactly the largest accepted number.
  for (std::size_t i = 0; i <= MaxUpdateRecords; ++i) manyRecords += "2.3|a|F|U\n";
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Error;  // a part of the reason; empty: accepted
    std::size_t Entries;
  };
  // The length limit applies to the notes as received: a full field of semicolons passes, although
  // each one adds a further "- " line to the change log. In the 4 MiB case the version and bar
  // take 4 bytes, which is why the notes are Cap - 4 long.
  const TCase cases[] = {
      {"a web page", "<html><body>Log in first</body></html>", "line 1 holds no version label", 0},
      {"an image tag as version", "2.4|a|F|U\n<img src=\"x.png\">|b|F|U", "line 2 holds no version label", 0},
      {"no version before the notes", "|a|F|U", "line 1 holds no version label", 0},
      {"a version without a digit", "beta|a|F|U", "no version label", 0},
      {"a version label past its bound", std::string(MaxVersionLabelBytes + 1, '1') + "|a",
       "no version label", 0},
      {"the longest version label", std::string(MaxVersionLabelBytes, '1') + "|a", "", 1},
      {"versions of several shapes", "2.3.1|a\n3.0 beta 2|b\n4.0-rc_1+x|c", "", 3},
      {"notes past their bound", "2.3|" + std::string(MaxFieldBytes + 1, 'n'), "longer than 16384 bytes", 0},
      {"the longest notes", "2.3|" + std::string(MaxFieldBytes, ';'), "", 1},
      {"one record too many", manyRecords, "1001 lines", 0},
      {"the most records", manyRecords.substr(10), "", MaxUpdateRecords},
      {"4 MiB of semicolons", std::string(Cap, ';'), "line 1 holds no version label", 0},
      {"a version and 4 MiB of notes", "2.3|" + std::string(Cap - 4, ';'), "longer than", 0},
      {"4 MiB of line feeds", std::string(Cap, '\n'), "", 0},
      {"4 MiB of record tags",
       [&] {
         // Nothing but separators is trimmed down to an empty reply, which is accepted with no
         // entries.
         std::string tags;
         while (tags.size() < Cap) tags += "</br>";
         return tags;
       }(),
       "", 0},
      {"4 MiB of blank records",
       [&] {
         // Here the blank lines lie between two real records, so trimming can't remove them and
         // they count towards the limit on lines.
         std::string blanks = "2.3|a";
         while (blanks.size() < Cap) blanks += "\n ";
         return blanks + "\n2.2|b";
       }(),
       "lines", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TUpdateReply reply = ParseUpdateReply(c.Body);
    if (c.Error.empty()) {
      EXPECT_EQ(reply.Error, "");
    } else {
      EXPECT_NE(reply.Error.find(c.Error), std::string::npos) << reply.Error;
      // Every refusal starts with the same phrase, and the specific reason follows it.
      EXPECT_EQ(reply.Error.find("the reply is no list of versions"), 0u) << reply.Error;
    }
    EXPECT_EQ(reply.Updates.size(), c.Entries);
  }
}

// The flag is already set when parsing starts, so even a valid record must not come through.
TEST(UpdateCheck, AbandonedParsingGivesNothing) {
  const std::atomic<bool> abandon{true};
  const TUpdateReply reply = ParseUpdateReply("2.3|a|F|U", &abandon);
  EXPECT_EQ(reply.Error, "abandoned");
  EXPECT_TRUE(reply.Updates.empty());
}

// The charset name is matched regardless of case, with or without quotes, and also when another
// parameter precedes it. Without one the body is read as UTF-8. Bytes that have no meaning in the
// charset become U+FFFD, as 0x81 does in windows-1252, but an unsupported charset fails the whole
// reply and leaves the text empty.
TEST(ReplyCharset, DecodesTheDeclaredCharsetIntoUtf8) {
  struct TCase {
    std::string Body, ContentType;
    bool Ok;
    std::string Text;
  };
  const TCase cases[] = {
      {"b\xC5\x82\xC4\x99"
       "du",
       "", true,
       "b\xC5\x82\xC4\x99"
       "du"},  // no charset: UTF-8
      {"b\xC5\x82\xC4\x99"
       "du",
       "text/plain; charset=UTF-8", true,
       "b\xC5\x82\xC4\x99"
       "du"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "text/plain", true, "caf\xC3\xA9"},                                   // byte order mark dropped
      {"caf\xE9 \xFF", "text/plain", true, "caf\xEF\xBF\xBD \xEF\xBF\xBD"},  // malformed UTF-8
      {"caf\xE9", "text/html; charset=ISO-8859-1", true, "caf\xC3\xA9"},
      {"caf\xE9", "text/plain;charset=\"iso-8859-1\"", true, "caf\xC3\xA9"},
      {"\x80 5 \x96 na\xEFve \x81", "text/plain; Charset=windows-1252", true,
       "\xE2\x82\xAC 5 \xE2\x80\x93 na\xC3\xAFve \xEF\xBF\xBD"},
      {"\x80", "text/plain; format=flowed; charset=cp1252", true, "\xE2\x82\xAC"},
      {"b\xB3\xEA"
       "du",
       "text/plain; charset=ISO-8859-2", false, ""},
      {"x", "text/plain; charset=\"a\r\nb\"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ContentType);
    const TDecodedReply decoded = DecodeReply(c.Body, c.ContentType);
    EXPECT_EQ(decoded.Ok, c.Ok);
    EXPECT_EQ(decoded.Text, c.Text);
    if (!c.Ok) {
      EXPECT_NE(decoded.Error.find("charset"), std::string::npos);
    }
    // The last case puts a line break inside the charset name, and no control character may reach
    // the error text. The cast keeps bytes above 0x7F from counting as negative where char is
    // signed.
    for (const char ch : decoded.Error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
  }
}

namespace {

// Name and email default to empty, which PrepareFeedback turns into "anonymous" and "unknown". The
// priority keeps its own default unless a test sets it.
TFeedbackForm Form(TFeedbackType type, std::string title, std::string message, std::string name = "",
                   std::string email = "") {
  TFeedbackForm form;
  form.Type = type;
  form.Title = std::move(title);
  form.Message = std::move(message);
  form.Name = std::move(name);
  form.Email = std::move(email);
  return form;
}

}  // namespace

// The second case lacks both title and message and must warn about the title. Text made up of
// blanks, tabs or line breaks counts as missing.
TEST(Feedback, WarnsAboutAMissingTitleBeforeAMissingMessage) {
  struct TCase {
    TFeedbackType Type;
    std::string Title, Message, Warning;
  };
  const TCase cases[] = {
      {TFeedbackType::BugReport, "   ", "text", "Please include a title"},
      {TFeedbackType::StandardMessage, "\t", "", "Please include a title"},
      {TFeedbackType::FeatureSuggestion, "t", "\r\n\n\r\n", "Please add the message text"},
      {TFeedbackType::StandardMessage, "t", " \n ", "Please add the message text"},
      {TFeedbackType::BugReport, " t ", "m", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrepareFeedback(Form(c.Type, c.Title, c.Message)).Warning, c.Warning)
        << static_cast<int>(c.Type) << " [" << c.Title << "] [" << c.Message << "]";
  }
}

// Text is converted to code page 1252 before it is URL-encoded: the Polish l has no place there
// and ends up as %3F, while the accented e becomes the single byte %E9. The query really does
// begin with "?&", and the comparison holds it to that.
TEST(Feedback, BugReportQueryIsByteExact) {
  TFeedbackForm form = Form(TFeedbackType::BugReport, "  a b&c ", "line 1\nline 2 \xC5\x82 \xC3\xA9");
  const TPreparedFeedback prepared = PrepareFeedback(form);
  ASSERT_EQ(prepared.Warning, "");
  EXPECT_EQ(
      FeedbackRequestUrl("http://127.0.0.1:9/s.php", prepared.Form),
      "http://127.0.0.1:9/s.php?&mode=feedback&user_name=anonymous&user_email=unknown&app_id=4&app_ver=2.2"
      "&msg_title=a+b%26c&msg_text=line+1%0Aline+2+%3F+%E9&msg_type=0&msg_priority=1");

  form = Form(TFeedbackType::FeatureSuggestion, "Zo\xC3\xAB", "m", " Jan Kowalski ", "j.k@example.org");
  form.Priority = 2;
  EXPECT_EQ(FeedbackRequestUrl("S", PrepareFeedback(form).Form),
            "S?&mode=feedback&user_name=Jan+Kowalski&user_email=j.k@example.org&app_id=4&app_ver=2.2"
            "&msg_title=Zo%EB&msg_text=m&msg_type=1&msg_priority=2");
}

// Unlike the query, this path keeps UTF-8. A name of one blank counts as missing, and the blank at
// the end of the message is trimmed before the sender lines are added.
TEST(Feedback, PlainMessageStaysUtf8AndItsBodyNamesTheSender) {
  const TPreparedFeedback prepared =
      PrepareFeedback(Form(TFeedbackType::StandardMessage, " Zo\xC3\xAB & co ", "Hi\nthere ", " ", ""));
  EXPECT_EQ(prepared.Form.Title, "Zo\xC3\xAB & co");
  EXPECT_EQ(prepared.Form.Name, "anonymous");
  EXPECT_EQ(FeedbackMailBody(prepared.Form),
            "Hi\nthere\n\nMessage from: anonymous (unknown)\nSend from: Quillon 2.2");
}

namespace {

// Splits at CR LF only, so a lone CR or LF stays inside its line and makes the comparison there
// fail. Text left over after the last CR LF is reported as a failure too.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
  return lines;
}

}  // namespace

// Line breaks in the sender's name or the subject turn into one blank, so what follows them can't
// begin a header of its own. In the body LF and a lone CR both end a line.
TEST(MailMessage, HeadersStayOnTheirLinesAndTheBodyIsSevenBitClean) {
  TMailMessage mail{"Eve\r\nBcc: victim@example.org", "app@example.org", "team@example.org",
                    "Hello\nBcc: victim@example.org",
                    ".dot\nx=y \n" + std::string(200, 'z') + "\n\xC3\xA9\rend"};
  // Time and message id are passed in, which makes the Date and Message-ID lines predictable.
  const std::string text = ComposeMail(mail, 1796000000, "id1@example.org");
  const std::vector<std::string> lines = CrLfLines(text);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Date: Mon, 30 Nov 2026 00:53:20 +0000");
  EXPECT_EQ(lines[1], "From: \"Eve Bcc: victim@example.org\" <app@example.org>");
  EXPECT_EQ(lines[2], "To: <team@example.org>");
  EXPECT_EQ(lines[3], "Subject: Hello Bcc: victim@example.org");
  EXPECT_EQ(lines[4], "Message-ID: <id1@example.org>");
  EXPECT_EQ(lines[5], "MIME-Version: 1.0");
  EXPECT_EQ(lines[6], "Content-Type: text/plain; charset=UTF-8");
  EXPECT_EQ(lines[7], "Content-Transfer-Encoding: quoted-printable");
  EXPECT_EQ(lines[8], "");
  // The body starts after the empty line at index 8. Its 200 letters take three of the seven
  // lines, 75 + 75 + 50, because a soft break adds "=" and a line may hold at most 76 characters.
  // The blank before a line end is written as =20 so that it can't get lost.
  const std::vector<std::string> body(lines.begin() + 9, lines.end());
  ASSERT_EQ(body.size(), 7u);
  EXPECT_EQ(body[0], ".dot");
  EXPECT_EQ(body[1], "x=3Dy=20");
  EXPECT_EQ(body[2], std::string(75, 'z') + "=");
  EXPECT_EQ(body[4], std::string(50, 'z'));
  EXPECT_EQ(body[5], "=C3=A9");
  EXPECT_EQ(body[6], "end");
  // Where char is signed a byte above 0x7F fails the first comparison, and where it is unsigned it
  // fails the second.
  for (const char c : text) EXPECT_TRUE(c > 0 && c < 0x7F) << int(c);
}

// A name with a non-ASCII character is encoded whole, its quotes included, while the address stays
// readable outside the encoded word. A plain ASCII name is quoted instead, with a backslash before
// each quote or backslash.
TEST(MailMessage, NonAsciiHeaderTextBecomesEncodedWords) {
  const TMailMessage mail{"Zo\xC3\xAB \"Z\"", "a@b.c", "d@e.f", "Zo\xC3\xAB", "x"};
  const std::vector<std::string> lines = CrLfLines(ComposeMail(mail, 0, "i@b.c"));
  EXPECT_EQ(lines[1], "From: =?UTF-8?B?Wm/DqyAiWiI=?= <a@b.c>");
  EXPECT_EQ(lines[3], "Subject: =?UTF-8?B?Wm/Dqw==?=");

  const TMailMessage plain{"a \"b\" \\c", "a@b.c", "d@e.f", "s", "x"};
  EXPECT_EQ(CrLfLines(ComposeMail(plain, 0, "i@b.c"))[1], "From: \"a \\\"b\\\" \\\\c\" <a@b.c>");
}

namespace {

// Each character adds 6 bits, and a byte is taken from the top as soon as 8 are waiting. For "Wm/"
// the count goes 6, 12, giving "Z" and leaving 4, then 10, giving "o" and leaving 2. Old bits
// shifted out of the top no longer matter, and the bits left at the padding are dropped. The text
// may hold only characters of the alphabet and "=".
std::string FromBase64(const std::string& text) {
  static const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(Alphabet.find(c));
    if ((count += 6) >= 8) out += static_cast<char>((bits >> (count -= 8)) & 0xFF);
  }
  return out;
}

// The header of the given name with its continuation lines, each line apart.
std::vector<std::string> HeaderLines(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> header;
  for (const std::string& line : lines) {
    // The empty line ends the headers, so body text that looks like a header is never picked up.
    // It also means that line[0] below exists.
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0 || (!header.empty() && line[0] == ' '))
      header.push_back(line);
    else if (!header.empty())
      break;
  }
  return header;
}

// The text the encoded words of a header's lines stand for.
std::string DecodedWords(const std::vector<std::string>& header) {
  std::string text;
  for (const std::string& line : header)
    for (std::size_t at = line.find("=?UTF-8?B?"); at != std::string::npos;
         at = line.find("=?UTF-8?B?", at)) {
      // The opening mark is 10 characters long, so the encoded text starts at at + 10 and runs up
      // to the closing mark.
      const std::size_t end = line.find("?=", at + 10);
      text += FromBase64(line.substr(at + 10, end - at - 10));
      // Continues after the closing mark. Blanks between encoded words are skipped, as a mail
      // reader does when it joins them.
      at = end + 2;
    }
  return text;
}

}  // namespace

TEST(MailMessage, EncodedWordLinesStayWithin76Characters) {
  const std::string euro = "\xE2\x82\xAC", emoji = "\xF0\x9F\x98\x80", e = "\xC3\xA9";
  // Ranges from one short word to 600 bytes, mixing characters of one to four bytes so that word
  // limits fall at different places. The last text ends in a blank, which has to survive as well.
  const std::string texts[] = {
      e,
      std::string(38, 'a') + e,  // the first word ends inside the character
      std::string(60, 'x') + " " + euro,
      [&] {
        std::string many;
        for (int i = 0; i < 40; ++i) many += emoji;
        return many;
      }(),
      [&] {
        std::string long_;
        for (int i = 0; i < 150; ++i) long_ += e + "t ";
        return long_;
      }(),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const TMailMessage mail{text, "a.long.sender.address@mail.example.org", "d@e.f", text, "x"};
    const std::vector<std::string> lines = CrLfLines(ComposeMail(mail, 0, "i@b.c"));
    for (const char* name : {"Subject", "From"}) {
      const std::vector<std::string> header = HeaderLines(lines, name);
      ASSERT_FALSE(header.empty()) << name;
      // The limit covers the whole line, with the header name or the leading blank of a
      // continuation included.
      for (const std::string& line : header) EXPECT_LE(line.size(), 76u) << line;
      EXPECT_EQ(DecodedWords(header), text) << name;
    }
    // The address must stand unbroken on the last line of the header, even if the name before it
    // fills several.
    EXPECT_NE(HeaderLines(lines, "From").back().find("<a.long.sender.address@mail.example.org>"),
              std::string::npos);
  }
}

// Exactly one @ with text on both sides is required, and blanks, line breaks, angle brackets and
// non-ASCII bytes are refused. ComposeMail writes addresses between angle brackets, where such
// characters would change what the header says.
TEST(MailMessage, OnlyPlainAddressesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"team@example.org", true},
      {"a.b+c@sub.example.org", true},
      {"", false},
      {"no-at-sign", false},
      {"@example.org", false},
      {"a@", false},
      {"a@b@c", false},
      {"a b@c", false},
      {"a@b\r\nRCPT TO:<x@y>", false},
      {"<a@b>", false},
      {"a@b>", false},
      {"z\xC3\xAB@b.c", false},
  };
  for (const auto& [address, plain] : cases) EXPECT_EQ(IsPlainMailAddress(address), plain) << address;
}
