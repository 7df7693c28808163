#pragma once
// The text of a match message: 8-character tokens joined by single spaces, control strings
// ("X[....]") first, then move strings ("W[e2>e4]"). A received text comes from outside, so it is
// taken apart only after its length, its characters and every token have been checked.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct MatchMessage {
    std::vector<std::string> controls;
    std::string moves;  // the move part, empty when there is none
};

class MatchProtocol {
public:
    static constexpr size_t kTokenLength = 8;
    // The most records a received history may hold. Without a fifty-move or repetition rule a
    // legal game has no longest length, so the bound is set past any game that is played: even
    // under the seventy-five-move rule a game ends within 17,697 plies, and the replay of 20,000
    // takes about 50 ms. A longer history ends the match.
    static constexpr size_t kMaxHistoryRecords = 20000;
    // The longest message: one control string and the longest history (a draw proposition).
    static constexpr size_t kMaxTextLength = (kMaxHistoryRecords + 1) * 9 - 1;
    static constexpr const char* kTooLongHistory = "History longer than any game refused";
    static constexpr const char* kRepeatRequest = "X[DRP11]";

    // The number of characters of UTF-8 text, or nothing when the bytes are not UTF-8.
    static std::optional<size_t> Utf8Length(const std::string& bytes);
    // 0 characters, or n tokens and n - 1 separators.
    static bool IsAcceptedLength(size_t characters);
    // A move string: side letter, "[", square, tag or promotion letter, square, "]". The move
    // strings are read and written by MoveRecord (core/MoveRecord.h); these forward to it.
    static bool IsMoveString(const std::string& token);
    // "X[" and six printable ASCII characters ending in "]".
    static bool IsControlString(const std::string& token);
    // One of the control strings this system sends, exactly (parameter digit included).
    static bool IsKnownControl(const std::string& token);
    // Move strings joined by single spaces; the empty text is one too.
    static bool IsHistoryString(const std::string& text);
    // Splits a text of accepted length into its control part and move part; nothing when a
    // separator is not a single space or a token is neither a control nor a move string.
    static std::optional<MatchMessage> Split(const std::string& text);
    // The index of the first string beginning with `prefix`, or -1 (also for none or an empty list).
    static int posOfControlString(const std::string& prefix, const std::vector<std::string>* strings);
    // The records of a history string (none for the empty text).
    static std::vector<std::string> Records(const std::string& history);
    // A move string of the other device in this device's frame: the side letter swapped and both
    // squares turned by 180 degrees ("W[e2>e4]" there is "B[d7>d5]" here). Any other text stays.
    static std::string TurnedRecord(const std::string& record);
    // Whether two move strings of one frame stand for the same record. Skip, draw and surrender
    // records carry no squares of their own, so only their tag counts. Other texts: when equal.
    static bool SameRecord(const std::string& a, const std::string& b);
    // A skip, draw or surrender record.
    static bool IsSpecialRecord(const std::string& record);
    // The text with anything but printable ASCII shown as "?", for log lines.
    static std::string Printable(const std::string& text);
};
