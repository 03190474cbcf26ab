// Linked into the test programs whose logins and answers are about rows and windows, not about
// the hashing: they hash at libsodium's lowest cost. book_password_test keeps the program's.
#include "books/secret_answer.h"

namespace {

[[maybe_unused]] const bool lowered = (tw::use_lowest_secret_cost(), true);

}  // namespace
