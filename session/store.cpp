/*
 * Gives any store a readRange: it reads the whole item with no size cap, then cuts out the bytes
 * asked for.
 */
#include "session/store.h"

namespace mordavel {

Store::Read Store::readRange(Item item, std::uint64_t at, std::size_t length) {
  Read out = read(item, ~std::size_t{0});
  if (out.outcome != Read::Outcome::Read) return out;
  // Subtracting rather than adding at and length cannot overflow: size 10, at 8, length 3 is
  // refused.
  if (out.bytes.size() < at || out.bytes.size() - at < length) {
    out = Read{};
    out.outcome = Read::Outcome::Refused;
    out.why = "it is shorter than it should be";
    return out;
  }
  out.bytes = out.bytes.substr(static_cast<std::size_t>(at), length);
  return out;
}

}  // namespace mordavel
