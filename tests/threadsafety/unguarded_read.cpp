// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled, never run: a read of a member guarded by a Mutex must not compile without the
// lock under Clang's -Wthread-safety -Werror, and must compile with it (TAKE_THE_LOCK).
// Should the annotations stop reaching the analysis (a macro emptied, an attribute
// misspelt), the first half of this pair fails.
#include "platform/threads/Mutex.h"
#include "platform/threads/MutexLocker.h"
#include "platform/threads/ThreadSafety.h"

class Tally {
public:
    void add(int amount)
    {
        MutexLocker lock(m_mutex);
        m_total += amount;
    }

    int total()
    {
#ifdef TAKE_THE_LOCK
        MutexLocker lock(m_mutex);
#endif
        return m_total;
    }

private:
    Mutex m_mutex;
    int m_total GUARDED_BY(m_mutex) = 0;
};

int main()
{
    Tally tally;
    tally.add(1);
    return tally.total() == 1 ? 0 : 1;
}
