#pragma once

namespace tamberlo {

// A baht amount as a person entered it (a field, a file's cell), kept to
// whole satang: its shortest decimal text is rounded at the second decimal,
// halves away from zero, so a typed 1.005 is 1.01 (the double just below
// 1.005 would round down), 0.30000000000000004 is 0.3 and 1e-320 is 0. A
// non-finite amount is returned as it is, for the entry's checks to refuse.
double roundEnteredBaht(double baht);

}  // namespace tamberlo
