/*
 * Turns passwords into salted Argon2 hash strings through libsodium, checks typed passwords
 * against stored text and clears text buffers. Hashing and hash checks first start the library,
 * once per process, through a shared static. The prefix test decides whether a stored text goes to
 * the hash check or to a plain byte comparison.
 */
#include "shell/users_password.h"

#include <sodium.h>

#include <stdexcept>

namespace norvik {

namespace {

void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("The password library could not be started.");
}

constexpr std::string_view kHashPrefix = "$argon2";

}  // namespace

void upWipeText(std::string& Text) {
  // The library's own wipe is used because a compiler may drop an ordinary fill of a buffer that
  // is about to be emptied.
  if (!Text.empty()) sodium_memzero(Text.data(), Text.size());
  Text.clear();
}

std::string ufHashPassword(std::string_view Password) {
  EnsureSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, Password.data(), Password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("Out of memory while storing the password.");
  }
  return hash;
}

std::string_view ufDummyPasswordHash() {
  // Same algorithm and limits as ufHashPassword (a test keeps them equal).
  return "$argon2id$v=19$m=65536,t=2,p=1$podFVT+Bn6JYPL21qYNAJQ$GRG6D5umrbCgIJA+FR7EO/KyvcNJFUJOdotQWS2Hz24";
}

bool ufIsPasswordHash(std::string_view Stored) { return Stored.starts_with(kHashPrefix); }

bool ufPasswordMatches(std::string_view Stored, std::string_view Password) {
  if (Stored.empty()) return false;
  if (!ufIsPasswordHash(Stored)) {
    // The sizes are compared first, because sodium_memcmp reads the same number of bytes from both
    // buffers.
    return Stored.size() == Password.size() &&
           sodium_memcmp(Stored.data(), Password.data(), Stored.size()) == 0;
  }
  EnsureSodium();
  const std::string hash(Stored);  // the library wants a terminated string
  return crypto_pwhash_str_verify(hash.c_str(), Password.data(), Password.size()) == 0;
}

}  // namespace norvik
