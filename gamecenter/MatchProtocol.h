#pragma once
// The text of a match message: 8-character tokens joined by single spaces, control strings
// ("X[....]") first, then move strings ("W[e2>e4]"). A received text comes from outside, so it is
// taken apart only after its length, its characters and every token have been checked.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/MoveRecord.h"

// The control strings, each written here once. The six characters between "X[" and "]" are read
// exactly, parameter digit included.
struct MatchControl {
    // This device starts a handshake; only ever made on this device, never taken from the wire.
    static constexpr const char* kNewGame = "X[NGSP1]";
    // Sent with a proposal: the new game is a rematch, so the accepting device turns its board.
    static constexpr const char* kRematch = "X[NGRP1]";
    // A proposal: the proposer moves first, or second.
    static constexpr const char* kProposeFirst = "X[NGTP1]";
    static constexpr const char* kProposeSecond = "X[NGTP2]";
    // The answer to kProposeFirst and to kProposeSecond.
    static constexpr const char* kAcceptFirst = "X[NGTA1]";
    static constexpr const char* kAcceptSecond = "X[NGTA2]";
    // The proposer's go after kAcceptSecond: the accepting device makes the first move.
    static constexpr const char* kGo = "X[NGTG2]";
    // A draw offer in the running game, and its rejection; both carry the sender's history.
    static constexpr const char* kDrawProposal = "X[EGDP1]";
    static constexpr const char* kDrawRejection = "X[EGDR1]";
    // Asks the other device to send its last text again.
    static constexpr const char* kRepeatRequest = "X[DRP11]";
    // The voice chat probe and its answer.
    static constexpr const char* kVoiceProbe = "X[VCP11]";
    static constexpr const char* kVoiceAnswer = "X[VCC11]";

    static constexpr const char* kAll[] = {kNewGame,       kRematch,      kProposeFirst,  kProposeSecond,
                                           kAcceptFirst,   kAcceptSecond, kGo,            kDrawProposal,
                                           kDrawRejection, kRepeatRequest, kVoiceProbe,   kVoiceAnswer};
};

struct MatchMessage {
    std::vector<std::string> controls;
    std::string moves;  // the move part, empty when there is none
};

class MatchProtocol {
public:
    static constexpr size_t kTokenLength = MoveRecord::kLength;
    // The most records a received history may hold. Without a fifty-move or repetition rule a
    // legal game has no longest length, so the bound is set past any game that is played: even
    // under the seventy-five-move rule a game ends within 17,697 plies, and the replay of 20,000
    // takes about 50 ms. A longer history ends the match.
    static constexpr size_t kMaxHistoryRecords = 20000;
    // The longest message: one control string and the longest history (a draw proposition).
    static constexpr size_t kMaxTextLength = (kMaxHistoryRecords + 1) * (kTokenLength + 1) - 1;
    static constexpr const char* kTooLongHistory = "History longer than any game refused";

    // The number of characters of UTF-8 text, or nothing when the bytes are not UTF-8.
    static std::optional<size_t> Utf8Length(const std::string& bytes);
    // 0 characters, or n tokens and n - 1 separators.
    static bool IsAcceptedLength(size_t characters);
    // "X[" and six printable ASCII characters ending in "]".
    static bool IsControlString(const std::string& token);
    // One of the control strings this system sends, exactly (parameter digit included).
    static bool IsKnownControl(const std::string& token);
    // The number of tokens of a text of accepted length (0 for the empty text).
    static size_t TokenCount(size_t characters) { return (characters + 1) / (kTokenLength + 1); }
    // Move strings (read by MoveRecord, core/MoveRecord.h) joined by single spaces; the empty
    // text is one too.
    static bool IsHistoryString(const std::string& text);
    // Splits a text of accepted length into its control part and move part; nothing when a
    // separator is not a single space or a token is neither a control nor a move string.
    static std::optional<MatchMessage> Split(const std::string& text);
    // The index of the first string beginning with `prefix`, or -1 (also for none or an empty list).
    static int posOfControlString(const std::string& prefix, const std::vector<std::string>* strings);
    // The text with anything but printable ASCII shown as "?", for log lines.
    static std::string Printable(const std::string& text);
    // The most of a received text a log line shows: five tokens.
    static constexpr size_t kExcerptBytes = 5 * (kTokenLength + 1) - 1;
    // A received text as a log line shows it: its first kExcerptBytes bytes made printable, "..."
    // when there is more, then its length in bytes. The other device chooses the text, so a long
    // one must cost the log no more than a short one.
    static std::string Excerpt(const std::string& text);
};
