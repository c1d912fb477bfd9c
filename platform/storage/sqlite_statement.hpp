#pragma once

#include <sqlite3.h>

#include <initializer_list>
#include <string_view>

namespace tamberlo {

// One prepared statement, finalized on every path.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Binds the texts and steps once; the statement is ready again after.
  bool step(std::initializer_list<std::string_view> texts) {
    int index = 0;
    for (std::string_view text : texts) {
      sqlite3_bind_text64(stmt_, ++index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    const bool done = sqlite3_step(stmt_) == SQLITE_DONE;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return done;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace tamberlo
