// The settings of TABULO and the files of one call.
//
// One CallSettings lives in the loaded library and carries over from call to call: a call
// changes only what its options name. Files, in contrast, belong to one call: a call opens
// what its -I and -O name and closes both before it returns.
//
// The output is never written in place: -O guards it (locked, a regular file or not there
// yet) and the job writes a work file beside it, which takes the output's name only when it
// is complete and synced. Nothing of the output outlives the call: the lock, the guard and
// any work file end with it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/safe_rewrite.h"

namespace tabulo32 {

struct CallSettings {
  unsigned char type = 'M';            // -T, compared without regard to case
  unsigned char quoteCharacter = '|';  // -T's tail; 0 quotes with nothing
  std::int32_t quoteOffset = 0;        // -F
  std::int32_t markLimit = 99999;      // -P
  std::int32_t firstNumber = 1;        // -S
  std::int32_t lastNumber = 99999;     // -E
  std::int32_t count = 99999;          // -C
  std::string inputPath;               // -I, the last one named
  std::string outputPath;              // -O, the last one named
};

// The keystream generator of type p: the C standard's example rand. Its state carries over
// from call to call; -U sets it.
struct ScrambleGenerator {
  std::uint32_t next = 1;
};

// Everything the library keeps between calls.
struct LibraryState {
  CallSettings settings;
  ScrambleGenerator generator;
};

// The files one call opened. An input that could not be opened is simply not open; an output
// that -O could not take is not named.
struct CallFiles {
  platform::File input;
  platform::GuardedFile output;
  bool outputNamed = false;
};

}  // namespace tabulo32
