// Header lines, date lines and host lines of the four layouts, byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "message.h"
#include "options.h"

namespace loggen {

// Header line of a message (without line end). sequence is the message's 1-based place in the
// log (copies included); plainSecondForm selects the second three-digit form of the plain layout.
std::string headerLine(const GenOptions& options, const MessageSpec& message,
                       std::uint64_t sequence, bool plainSecondForm);

// True when the plain layout writes this number with the three-digit header.
bool plainUsesThreeDigits(const GenOptions& options, std::uint32_t number);

// The plain layout's date line: block number, date, time and, for a reply, the number replied to.
std::string plainDateLine(const GenOptions& options, const MessageSpec& message);

// The plain layout's terminator line (without line end): space, backspace.
inline constexpr std::string_view kTerminatorLine = " \x08";

// Marker lines written between messages, group by group in turn.
std::span<const std::string_view> markerGroup(Layout layout, std::uint64_t index);

// The layout's host prompts that end the login banner.
std::span<const std::string_view> bannerPrompts(Layout layout);

// The prompt written by --closing-prompt (no line end follows it).
std::string_view closingPrompt(Layout layout);

// Length of the longest prefix of text of at most width bytes that splits no double-byte
// character.
std::size_t sjisPrefixLength(std::string_view text, std::size_t width);

// Copies text into at most width bytes, never splitting a double-byte character, then pads it
// with spaces to exactly width bytes.
std::string fitSjis(std::string_view text, std::size_t width);

// Index of the title that a message numbered number starts its thread with.
std::uint32_t titleIndexOf(const GenOptions& options, std::uint32_t number);

}  // namespace loggen
