// The plain-words line every failure adds on standard error, beside whatever text the tool's
// own format prints: "<program>: <subject>: <reason>", where the subject is usually the file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The system's wording of an errno value ("No such file or directory"); "unknown error" for 0.
std::string systemReason(int systemError);

// Writes "<program>: <subject>: <reason>" and a line end on standard error.
void reportFailure(std::string_view program, std::string_view subject, std::string_view reason);

// reportFailure with the system's reason for systemError.
void reportSystemFailure(std::string_view program, std::string_view path, int systemError);

}  // namespace platform
