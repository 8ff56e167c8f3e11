// The generator's settings and their command line.
#pragma once

#include <cstdint>
#include <string>

#include "calendar.h"

namespace loggen {

enum class Layout { plain, h, m, compact };
enum class Order { asc, desc, shuffle };
enum class Eol { crlf, lf, cr };

struct GenOptions {
  Layout layout = Layout::plain;
  std::uint64_t count = 10;
  std::uint32_t first = 1;  // 100 for the compact layout unless --first is given
  std::uint64_t seed = 1;

  Order order = Order::asc;
  std::uint32_t gapEvery = 0;
  std::uint32_t dupEvery = 0;
  int plainForm = 0;  // 0: by the number (three digits below 1000), else 3 or 5
  std::uint32_t plainForm2Every = 0;

  CivilDate today;  // filled from the clock when --today is not given
  std::uint32_t oldestDays = 60;
  std::uint32_t newestDays = 0;
  bool datesDesc = false;
  std::uint32_t noYearEvery = 0;

  std::uint32_t replyEvery = 0;

  bool banner = false;
  bool markers = false;
  bool closingPrompt = false;
  std::uint32_t markEvery = 0;  // M layout: a mark in column 3

  bool terminators = true;
  std::uint32_t passageEvery = 0;
  std::uint32_t blockNumber = 1;

  std::uint32_t bodyLines = 3;
  std::uint32_t longLineEvery = 0;
  std::uint32_t longLineBytes = 400;

  Eol eol = Eol::crlf;
  bool eofMark = false;
  bool finalEol = true;

  std::string outPath;            // empty: standard output
  std::string indexPath;          // empty: no manifest
  std::uint64_t targetBytes = 0;  // 0: exactly count messages
};

enum class ParseResult { run, help, error };

// Fills options from argv; on error, message holds the reason (without program name).
ParseResult parseOptions(int argc, char** argv, GenOptions& options, std::string& message);

// The --help text.
const char* helpText();

// Largest message number the layout's number field holds (numbers wrap after it).
std::uint32_t layoutNumberLimit(const GenOptions& options);

}  // namespace loggen
