// Linked into every test program that reaches the program's stores: the
// stores go back to a fresh state after each test, as they would in a new
// process.
#include "support/SharedStores.h"
