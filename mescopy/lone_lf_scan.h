// Finding the LFs that text mode turns into CR LF: a LF whose byte before is not a CR. A CR LF
// log has none, so the copier looks for them a block at a time (16 bytes a step where the CPU
// has SSE2, a byte a step elsewhere) and passes the runs between them on in one piece.
#pragma once

#include <cstddef>
#include <span>

namespace mescopy {

// Where the first LF not preceded by CR lies in `bytes` from `from` on; bytes.size() when
// there is none (or `from` lies at or past the end). `crBefore` tells whether the byte before
// bytes[0] was a CR (it matters only when `from` is 0).
std::size_t findLoneLf(std::span<const unsigned char> bytes, std::size_t from, bool crBefore);

// The same search a byte at a time: the definition, kept for the tests and for CPUs without
// SSE2.
std::size_t findLoneLfBytewise(std::span<const unsigned char> bytes, std::size_t from,
                               bool crBefore);

}  // namespace mescopy
