/*
 * Keeps product patches as a vector of entries plus a hash index of their positions, shared
 * between copies until one of them changes. Text is read by a SAX reader that assigns one entry at
 * a time. Large texts are first cut at top-level commas, read in parts on worker threads and
 * joined in text order; large sets are written in ranges the same way. Changes go through own(),
 * which detaches a shared set first, so other copies keep what they had.
 */
#include "services/catalog/patches/product_patch_set.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <latch>
#include <optional>

#include "platform/async/usable_cores.hpp"
#include "platform/async/worker_threads.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

// The type is checked before get<bool>(), which throws on anything but a boolean; a "deleted" of
// "true" as a string does not archive.
bool patchArchivesProduct(const ProductPatch& patch) {
  auto found = patch.find("deleted");
  return found != patch.end() && found->is_boolean() && found->get<bool>();
}

namespace {

constexpr const char* kNotAnObject = "ข้อมูลสินค้าในเครื่องไม่ถูกต้อง";
constexpr const char* kPatchesIncomplete = "ข้อมูลสินค้าในเครื่องไม่ครบ";

// Builds each top-level entry as a JSON value of its own and hands it to the
// set; deeper levels are built as the DOM parser would build them.
class PatchSetReader : public nlohmann::json_sax<ProductPatch> {
 public:
  explicit PatchSetReader(ProductPatchSet& out) : out_(out) {}

  bool notAnObject() const { return notAnObject_; }
  bool incomplete() const { return incomplete_; }

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(std::move(v)); }
  bool binary(binary_t& v) override { return value(ProductPatch::binary(std::move(v))); }

  // The first brace belongs to the set itself and is not pushed, so an empty stack_ means the
  // reader stands at the top level, between entries.
  bool start_object(std::size_t) override {
    if (!opened_) {
      opened_ = true;
      return true;
    }
    stack_.push_back(place(ProductPatch::object()));
    return true;
  }
  bool start_array(std::size_t) override {
    if (!opened_) return refuse();
    stack_.push_back(place(ProductPatch::array()));
    return true;
  }
  bool key(string_t& k) override {
    if (stack_.empty()) {
      key_ = std::move(k);
      return true;
    }
    // Creates the slot that place() fills next. A repeated key finds its existing slot, so the
    // last value wins: {"x":1,"x":2} gives 2.
    element_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    notAnObject_ = true;
    return false;
  }

 private:
  bool refuse() {
    notAnObject_ = true;
    return false;
  }
  // A value before any opening brace means the text is a bare scalar, not an object. With nothing
  // open, a scalar is a whole entry by itself, which finishEntry() then marks as incomplete.
  bool value(ProductPatch v) {
    if (!opened_) return refuse();
    place(std::move(v));
    if (stack_.empty()) finishEntry();
    return true;
  }
  bool close() {
    // The set's own closing brace.
    if (stack_.empty()) return true;
    stack_.pop_back();
    if (stack_.empty()) finishEntry();
    return true;
  }
  // Returns where the value now lives, so a container can be pushed and filled in place. The
  // pointers on stack_ hold because a parent gets its next child only after the open one has
  // closed, so its storage does not move meanwhile.
  ProductPatch* place(ProductPatch v) {
    if (stack_.empty()) {
      entry_ = std::move(v);
      return &entry_;
    }
    ProductPatch& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *element_ = std::move(v);
    return element_;
  }
  // A bad entry sets a flag instead of stopping the parse, so a syntax error further on is still
  // found and takes precedence in decodeWhole(). Once the flag is set no more entries are stored,
  // as the set will be discarded.
  void finishEntry() {
    if (key_.empty() || !entry_.is_object())
      incomplete_ = true;
    else if (!incomplete_)
      out_.assign(key_, std::move(entry_));
    entry_ = nullptr;
  }

  ProductPatchSet& out_;
  bool opened_ = false;
  bool notAnObject_ = false;
  bool incomplete_ = false;
  std::string key_;
  ProductPatch entry_;
  // The containers open inside the current entry, innermost last.
  std::vector<ProductPatch*> stack_;
  ProductPatch* element_ = nullptr;
};

// Where a JSON object's text opens and closes, and its top-level commas;
// none when the text is not one object as far as its brackets and strings
// show.
struct ObjectShape {
  size_t open = 0;
  size_t close = 0;
  std::vector<size_t> commas;
};

// Tracks only strings and nesting depth; whether the brackets match in kind is left to the real
// parse. For {"a":{"x":1},"b":{}} it gives open 0, close 19 and one comma at 12.
std::optional<ObjectShape> scanObject(std::string_view text) {
  ObjectShape shape;
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos || text[at] != '{') return std::nullopt;
  shape.open = at;
  int depth = 0;
  bool inString = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      // Skips the escaped character, so \" does not end the string. This can push `at` past the
      // end of a cut-off text, hence the >= test after the loop.
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if ((c == '}' || c == ']') && --depth == 0)
      break;
    else if (c == ',' && depth == 1)
      shape.commas.push_back(at);
  }
  if (at >= text.size() || text.find_first_not_of(" \t\r\n", at + 1) != std::string_view::npos) return std::nullopt;
  shape.close = at;
  return shape;
}

// The object's entries in `parts` runs of whole entries, cut at top-level
// commas; none when the text is not one object or a run is empty (a stray
// comma: the whole reading finds it).
std::optional<std::vector<std::string_view>> splitObjectEntries(std::string_view text, size_t parts) {
  const std::optional<ObjectShape> shape = scanObject(text);
  if (!shape) return std::nullopt;
  const std::vector<size_t>& commas = shape->commas;
  std::vector<std::string_view> runs;
  size_t from = shape->open + 1;
  for (size_t part = 1; part < parts && !commas.empty(); ++part) {
    // With 9 commas and 4 parts the cuts fall at commas 2, 4 and 6, giving runs of 3, 2, 2 and 3
    // entries.
    const size_t cut = commas[std::min(commas.size() - 1, commas.size() * part / parts)];
    // With fewer commas than parts the same comma can be picked twice; skipping it gives fewer
    // runs instead of an empty one.
    if (cut <= from) continue;
    runs.push_back(text.substr(from, cut - from));
    from = cut + 1;
  }
  runs.push_back(text.substr(from, shape->close - from));
  // An empty object also ends here, as its only run is blank, and is then read whole.
  for (std::string_view run : runs) {
    if (run.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  }
  return runs;
}

// Half the cores at most: the rest stay free for the loop and for painting.
size_t partsToUse() { return std::min(usableCores() / 2, size_t(4)); }

// Runs `work(0)` … `work(count - 1)` on worker threads and waits for all;
// then throws the first part's failure, as one pass in order would have.
void inParallel(size_t count, const std::function<void(size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  // Catches everything so that a worker always reaches count_down(); otherwise the wait below
  // would not end. Each part writes only its own slot in `failures`, so no lock is needed.
  auto guarded = [&](size_t i) {
    try {
      work(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  // One less than `count`, because part 0 runs on the calling thread. `count` must be at least 1.
  std::latch done(std::ptrdiff_t(count - 1));
  for (size_t i = 1; i < count; ++i) {
    // `guarded` and `done` are captured by reference, so this function must not return before the
    // wait has ended.
    runOnWorker([&guarded, &done, i] {
      guarded(i);
      done.count_down();
    });
  }
  guarded(0);
  done.wait();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

// The pointer leads into the entries vector, so a later assign() on this set can invalidate it.
const ProductPatch* ProductPatchSet::find(std::string_view productId) const {
  auto found = data_->positions.find(std::string(productId));
  return found == data_->positions.end() ? nullptr : &data_->entries[found->second].second;
}

// The deleter runs on whichever thread drops the last copy. Below 2000 entries it frees in place;
// from 2000 on it hands the data to a worker.
std::shared_ptr<ProductPatchSet::Data> ProductPatchSet::shared(Data data) {
  // Freeing tens of thousands of patches would hold up the loop.
  constexpr size_t kFreedAside = 2000;
  return std::shared_ptr<Data>(new Data(std::move(data)), [](Data* doomed) {
    if (doomed->entries.size() < kFreedAside) {
      delete doomed;
      return;
    }
    runOnWorker([doomed] { delete doomed; });
  });
}

// Every change must start here: if another copy shares the data, this set first gets a deep copy
// of its own.
ProductPatchSet::Data& ProductPatchSet::own() {
  if (data_.use_count() > 1) data_ = shared(*data_);
  return *data_;
}

void ProductPatchSet::assign(const std::string& productId, ProductPatch patch) {
  Data& data = own();
  // The current size is the index a new entry will get: in a set of 3, a new id maps to 3. Entries
  // are not removed, so stored positions stay valid.
  auto [found, added] = data.positions.try_emplace(productId, data.entries.size());
  if (added)
    data.entries.emplace_back(productId, std::move(patch));
  else
    data.entries[found->second].second = std::move(patch);
}

ProductPatchSet ProductPatchSet::decodeWhole(std::string_view text) {
  ProductPatchSet set;
  PatchSetReader reader(set);
  bool read = ProductPatch::sax_parse(text, &reader);
  // Checked before incomplete(), so a text with both faults is reported as not being an object.
  if (!read || reader.notAnObject()) throw FormatError(kNotAnObject);
  if (reader.incomplete()) throw FormatError(kPatchesIncomplete);
  return set;
}

// A large set is read in parts on several threads, each part an object of
// its own; anything amiss is read again whole, for the exact error.
ProductPatchSet ProductPatchSet::decode(std::string_view text) {
  const size_t parts = partsToUse();
  if (text.size() < kPartedText || parts < 2) return decodeWhole(text);
  const std::optional<std::vector<std::string_view>> split = splitObjectEntries(text, parts);
  if (!split) return decodeWhole(text);
  std::vector<std::optional<ProductPatchSet>> read(split->size());
  // A part that fails to parse leaves its slot empty rather than throwing. Its error may not be
  // the one for the whole text: part 1 may hold an incomplete entry while part 3 has a syntax
  // error, which must win.
  inParallel(split->size(), [&](size_t i) {
    try {
      read[i] = decodeWhole("{" + std::string((*split)[i]) + "}");
    } catch (const FormatError&) {
    }
  });
  if (std::any_of(read.begin(), read.end(), [](const auto& part) { return !part; })) return decodeWhole(text);
  ProductPatchSet set = *read.front();
  // Joined in text order, so an id repeated across parts keeps its first place and takes its last
  // patch, as in a single pass.
  for (size_t i = 1; i < read.size(); ++i) set.takeAll(*read[i]);
  return set;
}

// own() comes first because the patches are moved out, which would otherwise empty them for every
// copy sharing them. Afterwards `other` still has its ids but no usable patches.
void ProductPatchSet::takeAll(ProductPatchSet& other) {
  Data& from = other.own();
  for (auto& [id, patch] : from.entries) assign(id, std::move(patch));
}

std::string ProductPatchSet::encode() const {
  const size_t parts = partsToUse();
  const size_t count = size();
  if (count < kPartedEntries || parts < 2) return "{" + encodeRange(0, count) + "}";
  std::vector<std::string> texts(parts);
  // Neighbouring ranges share their bounds, so no entry is lost or doubled: 2001 entries in 4
  // parts are cut at 500, 1000 and 1500.
  inParallel(parts, [&](size_t i) { texts[i] = encodeRange(count * i / parts, count * (i + 1) / parts); });
  // Room for the two braces and the commas between parts.
  size_t length = 2 + parts;
  for (const std::string& part : texts) length += part.size();
  std::string text;
  text.reserve(length);
  text += '{';
  for (const std::string& part : texts) {
    if (part.empty()) continue;
    if (text.size() > 1) text += ',';
    text += part;
  }
  text += '}';
  return text;
}

std::string ProductPatchSet::encodeRange(size_t from, size_t to) const {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    const auto& [id, patch] = data_->entries[i];
    if (i > from) text += ',';
    // Dumping the id as a JSON string adds its quotes and escapes. The range has no outer comma or
    // braces; encode() adds those.
    text += ProductPatch(id).dump();
    text += ':';
    text += patch.dump();
  }
  return text;
}

size_t ProductPatchSet::encodedSize() const {
  size_t size = 2;  // the braces
  // The 1 is the colon. For {"a":{},"b":{}} the sum is 2 + 6 + 6, plus 1 comma: 15.
  for (const auto& [id, patch] : *this) size += ProductPatch(id).dump().size() + 1 + patch.dump().size();
  return size + (empty() ? 0 : this->size() - 1);  // the commas
}

namespace {

void collectStoreIds(const ProductPatch& value, std::vector<ProductPatch>& found) {
  if (value.is_object()) {
    // The value is kept whatever its type, so a null or numeric storeId also reaches the summary.
    // The search goes on below it, since nested objects may name another shop.
    if (auto storeId = value.find("storeId"); storeId != value.end()) {
      if (std::find(found.begin(), found.end(), *storeId) == found.end()) found.push_back(*storeId);
    }
    for (const auto& [key, child] : value.items()) collectStoreIds(child, found);
  } else if (value.is_array()) {
    for (const auto& child : value) collectStoreIds(child, found);
  }
}

}  // namespace

nlohmann::ordered_json ProductPatchSet::storeIdSummary() const {
  std::vector<ProductPatch> found;
  for (const auto& [id, patch] : *this) collectStoreIds(patch, found);
  auto patches = nlohmann::ordered_json::object();
  // The keys are running numbers, not product ids: storeId values "x", "y", "x" give entries "0"
  // with "x" and "1" with "y".
  for (size_t i = 0; i < found.size(); ++i) patches[std::to_string(i)] = {{"storeId", found[i]}};
  return {{"patches", patches}};
}

// Lenient where decode() is strict: a map that is not an object gives an empty set, and entries
// with other values are dropped without an error.
ProductPatchSet ProductPatchSet::fromObjectEntries(const nlohmann::ordered_json& map) {
  ProductPatchSet set;
  if (!map.is_object()) return set;
  for (const auto& [id, patch] : map.items()) {
    if (patch.is_object()) set.assign(id, patch);
  }
  return set;
}

nlohmann::ordered_json ProductPatchSet::toJson() const {
  auto json = nlohmann::ordered_json::object();
  // The ids are unique already: appended without the object's linear
  // look-up per key.
  auto& fields = json.get_ref<nlohmann::ordered_json::object_t&>();
  fields.reserve(size());
  for (const auto& [id, patch] : *this) fields.Container::emplace_back(id, patch);
  return json;
}

}  // namespace tamberlo
