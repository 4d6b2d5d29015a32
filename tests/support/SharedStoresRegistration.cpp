// Linked into every test program that links a layer of the program: the
// stores go back to a fresh state after each test, as they would in a new
// process.
#include "support/SharedStores.h"
