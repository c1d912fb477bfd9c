#pragma once

// How a preferences file stamps its rows, shared by every connection that
// writes it. A reload fetches only the rows stamped after the change clock
// it last saw. The clock is the highest stamp, raised by a floor row only
// when the highest-stamped row is removed, so a write stamps its own row
// and touches no other: a sale at a year of history writes few pages.
namespace tamberlo::sqlite_stamps {

// Every stamp given so far: no later write stamps at or below it.
#define TAMBERLO_CHANGE_CLOCK \
  "max(coalesce((SELECT max(stamp) FROM preferences), 0), (SELECT value FROM preference_clock))"

inline constexpr const char* kChangeClock = "SELECT " TAMBERLO_CHANGE_CLOCK;

// A value equal to the stored one is not written again: its row, its stamp
// and the file stay as they are.
inline constexpr const char* kUpsert =
    "INSERT INTO preferences(key, type, value, stamp) VALUES(?1, ?2, ?3, " TAMBERLO_CHANGE_CLOCK
    " + 1)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value, stamp = excluded.stamp"
    " WHERE preferences.type IS NOT excluded.type OR preferences.value IS NOT excluded.value";

// A staged text stored only over the text it was staged over (?3): a key
// another writer changed or removed since is left as that writer left it.
inline constexpr const char* kReplaceOver =
    "UPDATE preferences SET type = 'string', value = ?2, stamp = " TAMBERLO_CHANGE_CLOCK
    " + 1"
    " WHERE key = ?1 AND type = 'string' AND value = ?3 AND value IS NOT ?2";

inline constexpr const char* kRemove = "DELETE FROM preferences WHERE key = ?1";

// The floor keeps the clock from going back when the newest row goes; rows
// written by a statement that does not stamp them are stamped after it.
inline constexpr const char* kTriggers =
    "CREATE TRIGGER IF NOT EXISTS preferences_clock_floor AFTER DELETE ON preferences"
    " WHEN old.stamp > (SELECT value FROM preference_clock) BEGIN"
    " UPDATE preference_clock SET value = old.stamp;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS preferences_stamp_unstamped_insert AFTER INSERT ON preferences"
    " WHEN new.stamp = 0 BEGIN"
    " UPDATE preferences SET stamp = " TAMBERLO_CHANGE_CLOCK
    " + 1 WHERE seq = new.seq;"
    " END;"
    "CREATE TRIGGER IF NOT EXISTS preferences_stamp_unstamped_update AFTER UPDATE OF type, value ON preferences"
    " WHEN new.stamp = old.stamp BEGIN"
    " UPDATE preferences SET stamp = " TAMBERLO_CHANGE_CLOCK
    " + 1 WHERE seq = new.seq;"
    " END;";

// The former triggers moved the clock row on every write.
inline constexpr const char* kFormerTriggers =
    "DROP TRIGGER IF EXISTS preferences_stamp_insert;"
    "DROP TRIGGER IF EXISTS preferences_stamp_update;";

inline constexpr const char* kCurrentObjects =
    "SELECT (SELECT count(*) FROM sqlite_master WHERE name IN"
    " ('preference_clock', 'preferences_by_stamp', 'preferences_clock_floor',"
    " 'preferences_stamp_unstamped_insert', 'preferences_stamp_unstamped_update')) = 5"
    " AND (SELECT count(*) FROM sqlite_master WHERE name IN"
    " ('preferences_stamp_insert', 'preferences_stamp_update')) = 0";

#undef TAMBERLO_CHANGE_CLOCK

}  // namespace tamberlo::sqlite_stamps
