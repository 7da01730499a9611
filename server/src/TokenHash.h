#pragma once
// Access tokens are credentials: the server keeps only a salted SHA-256 of
// each, never the token itself.
#include <string>

namespace pocko::server {

// 16 random bytes from the system's generator, as 32 hex digits.
std::string makeSalt();
// Hex SHA-256 of the salt's text followed by the token.
std::string hashToken(const std::string& salt, const std::string& token);
// Compares two hashes without leaking where they differ through timing.
bool sameHash(const std::string& a, const std::string& b);

} // namespace pocko::server
