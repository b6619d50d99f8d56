/*
 * Composes synthetic conference-room logs in CP932 for the benchmarks, with threads, quotes, links
 * and signatures. GenerateLog hands a seed and a shape to a CLogComposer, which converts the
 * phrases once and then writes the postings one after another: it picks a parent, a date and a
 * number, writes header and body, and records the posting so that later ones can answer it. The
 * text comes from one pseudo-random sequence, so the order of the draws is part of the output: an
 * added, dropped or moved draw changes what follows it for the same seed.
 */
#include "bench/log_generator.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "log/shift_jis.h"

namespace quorvan::bench {
namespace {

// splitmix64: small, fast, and the same sequence on every platform and standard library.
class CRandom {
  public:
    explicit CRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        // The state moves by an odd constant, so it runs through all 2^64 values before it
        // repeats; the steps below scramble a copy and leave the state alone.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
    // True with `percent` chances in 100.
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

  private:
    std::uint64_t m_state;
};

// The phrases are written here as UTF-8 and turned into CP932 once, through the codec.
constexpr std::array kTitles = {
    "はじめまして",       "質問があります",   "モデムの設定について",
    "通信ソフトの使い方", "オフ会のお知らせ", "新しいパソコンを買いました",
    "漢字変換の辞書",     "おすすめの本",     "旅行の報告",
    "音楽の話題",         "バグ報告",         "プログラムの作り方",
    "料理のレシピ",       "週末の予定",       "会議室の使い方",
    "ＦＡＱのまとめ",     "Win95の設定",      "CD-ROMドライブの相性",
    "プリンタが動かない", "年賀状ソフト",     "<重要> 会議室の移転",
    "A&B の比較",         "\"名言\"集",       "雑談",
    "今日の一言",         "テスト",           "ハードディスクの増設",
    "フリーソフトの紹介", "  お知らせ  ",     "初心者です",
};

// TextLine joins these without a space between them. The length of a phrase array is the bound of
// the draw in Pick, so adding or removing a phrase changes the log of a given seed.
constexpr std::array kSentences = {
    "こんにちは、皆さん。",
    "昨日から新しいソフトを試しています。",
    "設定の方法がよくわかりません。",
    "どなたか教えていただけませんか。",
    "よろしくお願いします。",
    "私も同じ問題で困っていました。",
    "マニュアルの３２ページに書いてあります。",
    "電源を入れ直したら直りました。",
    "ドライバを最新版にすると良いようです。",
    "ありがとうございました。",
    "また報告します。",
    "週末は雨の予報ですね。",
    "久しぶりに書き込みます。",
    "なるほど、そういうことでしたか。",
    "参考になりました。",
    "以前の発言も読んでみてください。",
    "ちょっと気になったのですが、",
    "これは便利ですね。",
    "では、また。",
    "昔のログを読み返していました。",
    "９６００bpsの頃が懐かしいです。",
    "ファイルは会議室のライブラリにあります。",
    "詳しくは次の発言で。",
    "今度のオフ会には参加します。",
    "ＡＴコマンドを確認してください。",
    "autoexec.bat と config.sys を見直しました。",
    "メモリは 640KB で足りるはずです。",
    "ご意見をお待ちしています。",
};

// Sentences that hold the bytes HTML must escape.
constexpr std::array kEscapeSentences = {
    "「A&B」の件は \"保留\" です。",
    "x < y かつ y > z のとき、",
    "<HTML> タグは使えません。",
    "R&D 部門の話です。",
};

constexpr std::array kLinks = {
    "http://www.example.ne.jp/~user/index.html",
    "http://ftp.example.or.jp/pub/tools/readme.txt",
    "http://www.example.co.jp/cgi-bin/search.cgi?q=modem&lang=ja",
    "http://example.com/",
};

// What is left of a long line that the sender's software wrapped: one or two characters.
constexpr std::array kWrapRests = {"す。", "ね", "か？", "よ。", "。"};

// Lines with runs of spaces.
constexpr std::array kIndented = {
    "  COPY A:\\*.* C:\\TEMP",
    "    1.  電源を切る",
    "    2.  ケーブルを確かめる",
    "\tATZ",
};

constexpr std::array kHandles = {"やまだ", "すずき", "たなか", "さとう", "Taro", "ぽんた"};

// A sender field that fills all 19 columns.
constexpr std::string_view kFullWidthSender = "LONGHANDLE-12345678";

constexpr int kFirstYear = 2003;
constexpr int kYears = 10;
constexpr int kFewerYears = 5;
// Where the wrapping shape's numbers begin again at 0.
constexpr std::int32_t kWrapAt = 50000;
constexpr int kMaxDepth = 20;
// Conversations that replies tend to continue; a few at a time, so some run deep.
constexpr std::size_t kConversations = 3;
constexpr std::size_t kRecent = 400;

// The first `characters` characters of a CP932 text (never half a double-byte character).
std::string_view CharacterPrefix(std::string_view text, std::uint32_t characters) {
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < characters && at < text.size(); ++i) {
        // A lead byte takes its trail byte along: three characters of "はじめまして" are six bytes, four
        // of "Win95の設定" are four. A lead byte at the very end counts alone, which keeps the cut
        // inside the text.
        at += IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()
                  ? std::size_t{2}
                  : std::size_t{1};
    }
    return text.substr(0, at);
}

template <std::size_t N>
std::vector<std::string> ToCp932(const std::array<const char*, N>& phrases,
                                 const TextCodec& codec) {
    std::vector<std::string> out;
    out.reserve(N);
    for (const char* phrase : phrases) {
        out.push_back(codec.ToCp932(phrase));
    }
    return out;
}

struct Phrases {
    std::vector<std::string> titles;
    std::vector<std::string> sentences;
    std::vector<std::string> escapes;
    std::vector<std::string> links;
    std::vector<std::string> wrapRests;
    std::vector<std::string> indented;
    std::vector<std::string> handles;
    std::string fullWidthQuote;  // "＞"
    std::string fullWidthSpace;  // "　"
    std::string seeBefore;       // "詳しくは "
    std::string seeAfter;        // " を見てください。"
};

struct Date {
    int year, month, day, hour, minute;
};

// Minute `minutes` after 03/01/01 00:00.
Date DateAt(std::int64_t minutes) {
    Date date{};
    // Whole days are taken off by year, then by month. Minute 525,600 is day 365: the 365 days of
    // 2003 come off and leave 2004/01/01. Minute 84,960 is day 59: 31 and 28 days come off and
    // leave 2003/03/01. The minutes must not be negative.
    std::int64_t days = minutes / 1440;
    const auto inDay = static_cast<int>(minutes % 1440);
    date.hour = inDay / 60;
    date.minute = inDay % 60;
    date.year = kFirstYear;
    while (true) {
        const int yearDays = date.year % 4 == 0 ? 366 : 365;  // holds for 1901 to 2099
        if (days < yearDays) {
            break;
        }
        days -= yearDays;
        ++date.year;
    }
    constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    date.month = 1;
    for (int month = 0; month < 12; ++month) {
        const int monthDays = kMonthDays[static_cast<std::size_t>(month)] +
                              (month == 1 && date.year % 4 == 0 ? 1 : 0);
        if (days < monthDays) {
            break;
        }
        days -= monthDays;
        ++date.month;
    }
    date.day = static_cast<int>(days) + 1;
    return date;
}

// Builds one log and is meant for one call of Compose, which goes on from the state the
// constructor left. The vectors m_parent, m_numberOf, m_depth and m_ownText share one index, the
// posting's place from 1 on; slot 0 is unused. Place and written number differ in some shapes, so
// threads are followed by place, and m_numberOf is read where a number is written or compared.
class CLogComposer {
  public:
    CLogComposer(std::int32_t postings, std::uint64_t seed, const TextCodec& codec, LogShape shape)
        : m_postings(postings), m_random(seed), m_shape(shape), m_shapeRandom(~seed) {
        m_phrases.titles = ToCp932(kTitles, codec);
        m_phrases.sentences = ToCp932(kSentences, codec);
        m_phrases.escapes = ToCp932(kEscapeSentences, codec);
        m_phrases.links = ToCp932(kLinks, codec);
        m_phrases.wrapRests = ToCp932(kWrapRests, codec);
        m_phrases.indented = ToCp932(kIndented, codec);
        m_phrases.handles = ToCp932(kHandles, codec);
        m_phrases.fullWidthQuote = codec.ToCp932("＞");
        m_phrases.fullWidthSpace = codec.ToCp932("　");
        m_phrases.seeBefore = codec.ToCp932("詳しくは ");
        m_phrases.seeAfter = codec.ToCp932(" を見てください。");
        for (int i = 0; i < 400; ++i) {
            char id[9];
            std::snprintf(id, sizeof id, "%c%c%c%05u", Letter(), Letter(), Letter(),
                          m_random.Below(100000));
            m_senders.emplace_back(id);
        }
        m_senders.emplace_back(kFullWidthSender);
        const auto slots = static_cast<std::size_t>(postings) + 1;
        // A parent of -1 marks a posting that begins a thread. The vectors get their full size
        // here, so nothing moves while Header holds a reference into m_ownText.
        m_parent.assign(slots, -1);
        m_numberOf.assign(slots, 0);
        m_depth.assign(slots, 0);
        m_ownText.resize(slots);
        m_conversations.fill(0);
    }

    std::string Compose(LogStats& stats) {
        std::string log;
        log.reserve(static_cast<std::size_t>(m_postings) * 480);
        // A download starts with a line or two of its own before the first posting.
        log += "LOG\r\n\r\n";
        const bool fewerYears = m_shape == LogShape::kFiveYears || m_shape == LogShape::kMixed;
        // Leap years: 2004, 2008 and 2012 in ten years, 2004 in five.
        const std::int64_t kTotalMinutes =
            fewerYears ? (365 * kFewerYears + 1) * 1440LL : (365 * kYears + 3) * 1440LL;
        const std::int64_t step = kTotalMinutes / m_postings;
        std::string previousHeader;
        // `number` is the posting's place in the log; the shape gives the number it is written
        // with (the plain log writes the place itself).
        for (std::int32_t number = 1; number <= m_postings; ++number) {
            // Each posting has an equal share of the period and falls at a random minute inside
            // it, so plain dates rise through the log. With 1,000 postings over ten years,
            // 5,260,320 minutes give a step of 5,260: posting 2 starts from minute 5,260 and gets
            // 0 to 5,259 more.
            std::int64_t minute = (number - 1) * kTotalMinutes / m_postings +
                                  (step > 1 ? m_random.Below(static_cast<std::uint32_t>(step)) : 0);
            // About one posting in three is a reply. The first cannot be, and the test of `number`
            // keeps PickParent away from an empty m_recent, where the draw would divide by zero.
            const std::int32_t parent = number > 1 && m_random.Below(3) == 0 ? PickParent() : -1;
            minute = ShapeMinute(number, minute, kTotalMinutes);
            // The number has to be stored before Header prints it from m_numberOf, and the parent
            // has to be known by now, since one shape renumbers thread starts alone.
            m_numberOf[Slot(number)] = ShapeNumber(number, parent);
            if (number > 1) {
                const std::int32_t before = m_numberOf[Slot(number - 1)];
                stats.drops += m_numberOf[Slot(number)] < before ? 1 : 0;
                stats.repeats += m_numberOf[Slot(number)] == before ? 1 : 0;
            }
            std::string header = Header(number, DateAt(minute), parent);
            log += header;
            log += "\r\n";
            AppendBody(log, parent, previousHeader);
            previousHeader = std::move(header);

            // This must run before m_depth is read below and after PickParent, which takes
            // m_placed as the count of the postings before this one.
            Remember(number, parent);
            if (parent >= 0) {
                ++stats.replies;
                stats.maxDepth = std::max(stats.maxDepth, m_depth[Slot(number)]);
            }
        }
        stats.postings = m_postings;
        stats.bytes = static_cast<std::int64_t>(log.size());
        return log;
    }

  private:
    int Letter() { return 'A' + static_cast<int>(m_random.Below(26)); }
    static std::size_t Slot(std::int32_t number) { return static_cast<std::size_t>(number); }

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[m_random.Below(static_cast<std::uint32_t>(items.size()))];
    }

    // The number posting `place` is written with.
    std::int32_t ShapeNumber(std::int32_t place, std::int32_t parent) {
        const std::int32_t before = place > 1 ? m_numberOf[Slot(place - 1)] : 0;
        switch (m_shape) {
            case LogShape::kWrap:
                // Place 49,999 keeps its number, 50,000 is written as 0 and 50,001 as 1; a log of
                // fewer postings is numbered like the plain one.
                return place % kWrapAt;
            case LogShape::kTwoLogs:
            case LogShape::kThreeLogs: {
                const std::int32_t logs = m_shape == LogShape::kTwoLogs ? 2 : 3;
                // Rounded up so that no extra log begins at the end: 5 postings in two logs give 3
                // per log and the numbers 1, 2, 3, 1, 2.
                const std::int32_t perLog = (m_postings + logs - 1) / logs;
                return (place - 1) % perLog + 1;
            }
            case LogShape::kRepeats:
                // Counts on from the number before, not from the place, so after one repeat the
                // later numbers run at least one behind their places.
                return place > 1 && m_shapeRandom.Chance(5) ? before : before + 1;
            case LogShape::kRootsOutOfOrder:
                // About one thread start in twenty gets a number 2 to 501 below its place, but not
                // below 0: place 600 becomes 99 to 598. Later postings use their places again
                // unless they are drawn too, so the sequence drops and recovers.
                if (parent < 0 && place > 1 && m_shapeRandom.Chance(5)) {
                    return std::max(
                        0, place - 1 - static_cast<std::int32_t>(1 + m_shapeRandom.Below(500)));
                }
                return place;
            case LogShape::kMixed: {
                // One roll decides, for replies as well: 0 to 2 repeats the number before, 3 and 4
                // go back 2 to 501 from the place, and the rest keep the place.
                const std::uint32_t roll = m_shapeRandom.Below(100);
                if (place > 1 && roll < 3) {
                    return before;
                }
                if (place > 1 && roll < 5) {
                    return std::max(
                        0, place - 1 - static_cast<std::int32_t>(1 + m_shapeRandom.Below(500)));
                }
                return place;
            }
            default:
                return place;
        }
    }

    // The minute posting `place` is dated at, from the plain log's `minute`.
    std::int64_t ShapeMinute(std::int32_t place, std::int64_t minute, std::int64_t total) {
        const bool firstAfter =
            m_shape == LogShape::kDatesOutOfOrder || m_shape == LogShape::kMixed;
        if (firstAfter && place == 1) {
            return total + 10 * 1440;  // ten days after the last posting
        }
        // The shift grows by two days a posting, from 2 days at place 900 to 200 days at 999.
        // DateAt needs a minute of 0 or more, hence the floor: in a log of 99,999 postings, place
        // 999 lies about 36 days in and ends up at minute 0.
        if (m_shape == LogShape::kDatesOutOfOrder && place % 1000 >= 900) {
            // A stretch of a hundred postings that runs backwards, a day a posting.
            return std::max<std::int64_t>(0, minute - (place % 1000 - 899) * 2 * 1440);
        }
        return minute;
    }

    // Replies mostly continue one of the running conversations, else answer a recent posting;
    // in the shape of late replies, a posting 20 to 1,000 before.
    std::int32_t PickParent() {
        std::int32_t parent;
        if (m_shape == LogShape::kLateReplies) {
            const std::int32_t place = m_placed + 1;
            const auto back = static_cast<std::int32_t>(20 + m_shapeRandom.Below(981));
            // Near the start of the log the distance can reach back before place 1; the ordinary
            // choice below then takes over.
            if (place - back >= 1) {
                parent = place - back;
                while (m_depth[Slot(parent)] >= kMaxDepth) {
                    parent = m_parent[Slot(parent)];
                }
                return parent;
            }
        }
        const std::uint32_t roll = m_random.Below(100);
        std::int32_t& conversation = m_conversations[m_random.Below(kConversations)];
        if (roll < 60 && conversation > 0) {
            parent = conversation;
        } else {
            parent = m_recent[m_random.Below(static_cast<std::uint32_t>(m_recent.size()))];
        }
        // A parent at the depth limit gives way to its own parent, so a reply goes no deeper than
        // 20. The loop ends because a posting that deep has a parent.
        while (m_depth[Slot(parent)] >= kMaxDepth) {
            parent = m_parent[Slot(parent)];
        }
        return parent;
    }

    void Remember(std::int32_t number, std::int32_t parent) {
        m_placed = number;
        m_parent[Slot(number)] = parent;
        m_depth[Slot(number)] = parent < 0 ? 0 : m_depth[Slot(parent)] + 1;
        // The list grows to 400 entries and is then overwritten by place modulo 400: posting 401
        // goes into slot 1. From place 800 on it holds exactly the latest 400 postings.
        if (m_recent.size() < kRecent) {
            m_recent.push_back(number);
        } else {
            m_recent[static_cast<std::size_t>(number) % kRecent] = number;
        }
        if (parent >= 0) {
            // A reply to the newest posting of a conversation becomes its newest in turn, which is
            // how threads grow deep. Once that posting is 20 deep, PickParent returns its parent
            // instead, no slot matches, and the conversation stays there until a new thread takes
            // its slot.
            for (std::int32_t& conversation : m_conversations) {
                if (conversation == parent) {
                    conversation = number;
                }
            }
        } else if (m_random.Chance(5)) {
            m_conversations[m_random.Below(kConversations)] = number;
        }
    }

    std::string Header(std::int32_t number, const Date& date, std::int32_t parent) {
        char fixed[64];
        // The fixed part is 40 bytes: 5 for the number, 8 for the date, 5 for the time, 19 for the
        // sender padded with spaces, and 3 separators.
        std::snprintf(fixed, sizeof fixed, "%05d %02d/%02d/%02d %02d:%02d %-19s",
                      static_cast<int>(m_numberOf[Slot(number)]), date.year % 100, date.month,
                      date.day, date.hour, date.minute, Pick(m_senders).c_str());
        std::string header(fixed);
        std::string own;
        if (parent < 0) {
            own = Pick(m_phrases.titles);
            header += own;
        } else {
            char reference[16];
            // The reference gives the number the parent was written with, not its place: in the
            // wrapping shape a reply to place 50,012 says RE:00012.
            std::snprintf(reference, sizeof reference, "RE:%05d ",
                          static_cast<int>(m_numberOf[Slot(parent)]));
            header += reference;
            const std::string& parentText = m_ownText[Slot(parent)];
            // About half of the replies draw a fresh title, 35 in 100 repeat the parent's in full,
            // and 15 in 100 keep its first one to four characters.
            if (m_random.Chance(50)) {
                // Repeats the parent's title, whole or its first characters.
                own = m_random.Chance(70)
                          ? parentText
                          : std::string(CharacterPrefix(parentText, 1 + m_random.Below(4)));
            } else {
                own = Pick(m_phrases.titles);
            }
            header += own;
        }
        // Stored without the reference, so a reply that repeats this title does not pile up a
        // second RE: in front of it.
        m_ownText[Slot(number)] = std::move(own);
        return header;
    }

    std::string TextLine(std::uint32_t sentences) {
        std::string line;
        for (std::uint32_t i = 0; i < sentences; ++i) {
            line += Pick(m_phrases.sentences);
        }
        return line;
    }

    void AppendLine(std::string& log, std::string_view line) {
        log += line;
        log += "\r\n";
    }

    void AppendBody(std::string& log, std::int32_t parent, const std::string& previousHeader) {
        if (parent >= 0 && m_random.Chance(60)) {
            const std::string quote =
                m_random.Chance(70) ? std::string("> ") : m_phrases.fullWidthQuote;
            const std::uint32_t quoted = 1 + m_random.Below(3);
            for (std::uint32_t i = 0; i < quoted; ++i) {
                if (m_random.Chance(25)) {
                    // A long quoted line the sender's software wrapped, then its short rest.
                    std::string line = quote;
                    // Whole sentences are added until the line has at least 74 bytes, counting the
                    // quote mark; a full-width character counts as two. The rest then stands on a
                    // line of its own without a mark.
                    while (line.size() < 74) {
                        line += Pick(m_phrases.sentences);
                    }
                    AppendLine(log, line);
                    AppendLine(log, Pick(m_phrases.wrapRests));
                } else {
                    AppendLine(log, quote + TextLine(1 + m_random.Below(2)));
                }
            }
            if (m_random.Chance(50)) {
                AppendLine(log, "");
            }
        }
        if (!previousHeader.empty() && m_random.Chance(1)) {
            // A pasted header of an earlier posting: header-shaped, but numbered lower.
            AppendLine(log, previousHeader);
        }
        const std::uint32_t lines =
            m_random.Chance(2) ? 30 + m_random.Below(30) : 2 + m_random.Below(7);
        for (std::uint32_t i = 0; i < lines; ++i) {
            const std::uint32_t roll = m_random.Below(100);
            if (roll < 3) {
                AppendLine(log, "");
            } else if (roll < 6) {
                AppendLine(log, Pick(m_phrases.indented));
            } else {
                AppendLine(log, TextLine(1 + m_random.Below(3)));
            }
        }
        if (m_random.Chance(8)) {
            const std::string& link = Pick(m_phrases.links);
            AppendLine(
                log, m_random.Chance(50) ? link : m_phrases.seeBefore + link + m_phrases.seeAfter);
        }
        if (m_random.Chance(5)) {
            AppendLine(log, Pick(m_phrases.escapes) + TextLine(1));
        }
        if (m_random.Chance(40)) {
            std::string signature;
            // Eight full-width spaces, 16 bytes, set the handle off from the left.
            for (int i = 0; i < 8; ++i) {
                signature += m_phrases.fullWidthSpace;
            }
            AppendLine(log, signature + Pick(m_phrases.handles));
        }
        if (m_random.Chance(50)) {
            AppendLine(log, "");
        }
    }

    std::int32_t m_postings;
    CRandom m_random;
    LogShape m_shape;
    // The shape's own draws, so that the plain log's draws stay as they are in every shape.
    CRandom m_shapeRandom;
    std::int32_t m_placed = 0;  // postings composed so far
    Phrases m_phrases;
    std::vector<std::string> m_senders;
    std::vector<std::int32_t> m_parent;    // by place in the log
    std::vector<std::int32_t> m_numberOf;  // by place: the number written
    std::vector<std::int32_t> m_depth;     // by place
    std::vector<std::string> m_ownText;    // by place: the title without its reference
    std::vector<std::int32_t> m_recent;
    std::array<std::int32_t, kConversations> m_conversations;
};

// Both lookups below read this table, so a new shape needs an entry here; without it LogShapeName
// gives "?" and FindLogShape cannot reach the shape.
constexpr std::pair<LogShape, const char*> kShapeNames[] = {
    {LogShape::kPlain, "plain"},
    {LogShape::kWrap, "wrap"},
    {LogShape::kTwoLogs, "two-logs"},
    {LogShape::kThreeLogs, "three-logs"},
    {LogShape::kRepeats, "repeats"},
    {LogShape::kRootsOutOfOrder, "roots-out-of-order"},
    {LogShape::kDatesOutOfOrder, "dates-out-of-order"},
    {LogShape::kLateReplies, "late-replies"},
    {LogShape::kFiveYears, "five-years"},
    {LogShape::kMixed, "mixed"},
};

}  // namespace

const char* LogShapeName(LogShape shape) {
    for (const auto& [value, name] : kShapeNames) {
        if (value == shape) {
            return name;
        }
    }
    return "?";
}

// Compares the exact spelling and leaves `shape` as it was when no name fits.
bool FindLogShape(std::string_view name, LogShape& shape) {
    for (const auto& [value, text] : kShapeNames) {
        if (name == text) {
            shape = value;
            return true;
        }
    }
    return false;
}

std::string GenerateLog(std::int32_t postings, std::uint64_t seed, const TextCodec& codec,
                        LogStats* stats, LogShape shape) {
    // The check is gone when NDEBUG is defined, so the caller must keep the range itself, as
    // quorvan-genlog does. A count of 0 would divide by zero in Compose.
    assert(postings >= 1 && postings <= kMaxPostings);
    LogStats ignored;
    CLogComposer composer(postings, seed, codec, shape);
    // Compose adds to the counts of drops, repeats and replies, so a LogStats used again would
    // carry the earlier log's sums.
    return composer.Compose(stats != nullptr ? *stats : ignored);
}

}  // namespace quorvan::bench
