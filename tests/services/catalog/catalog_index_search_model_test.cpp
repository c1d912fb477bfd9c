/*
 * Holds the catalogue's indexed search to a slow model that is simple enough to check by reading.
 * Two tests feed the same changes to both sides and compare the ids and their order under a small
 * and a large limit, one with random histories and one with mass removal. A third test checks
 * directly that a changed product is found by its new text and returned in its latest version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_index.hpp"

namespace tamberlo {
namespace {

// The search rules written out as plain walks over ordered lists, to hold the
// indexed search to: the same products in the same order after any history
// of upserts, removals and replacements.
class SearchModel {
 public:
  // A known product keeps its place in products_, but its keys are dropped and added again at the
  // end. Text hits therefore follow first insertion, while barcode hits follow the latest upsert.
  void upsert(const Product& product) {
    auto at = findProduct(product.id);
    if (at != products_.end()) {
      // Has to run before the overwrite, because dropKeys finds the keys through the barcodes of
      // the stored version.
      dropKeys(*at);
      *at = product;
    } else {
      products_.push_back(product);
    }
    for (const auto& barcode : product.barcodes) {
      std::string trimmed = trimWhitespace(barcode);
      if (trimmed.empty()) continue;
      setKey(trimmed, product.id);
      // Where the normalized form equals the trimmed one, setKey finds the key just added and no
      // second entry appears.
      setKey(std::string(CatalogIndex::normalizeBarcode(trimmed)), product.id);
    }
  }
  void remove(const std::string& id) {
    auto at = findProduct(id);
    if (at == products_.end()) return;
    dropKeys(*at);
    products_.erase(at);
  }
  void clear() {
    products_.clear();
    keys_.clear();
  }

  // Works in three stages: an exact barcode key gives one hit, then four or more digits are looked
  // up inside the keys, then the text is searched in names, ids and barcodes. A later stage is
  // reached when the earlier ones found nothing.
  std::vector<std::string> search(const std::string& query, size_t limit) const {
    std::string needle = asciiLowerCase(trimWhitespace(query));
    if (needle.empty() || limit == 0) return {};
    std::string trimmed = trimWhitespace(query);
    for (const std::string& probe : {trimmed, std::string(CatalogIndex::normalizeBarcode(trimmed))}) {
      auto key = std::find_if(keys_.begin(), keys_.end(), [&](const auto& k) { return k.first == probe; });
      if (key != keys_.end()) return {key->second};
    }
    std::vector<std::string> found;
    bool digits =
        needle.size() >= 4 && std::all_of(needle.begin(), needle.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
      for (const auto& [key, id] : keys_) {
        // One product can match through several keys, such as the trimmed and the normalized form
        // of a barcode, and must count once towards the limit.
        if (key.find(needle) == std::string::npos || std::count(found.begin(), found.end(), id)) continue;
        found.push_back(id);
        if (found.size() >= limit) break;
      }
      if (!found.empty()) return found;
    }
    for (const auto& p : products_) {
      std::vector<std::string> texts = {asciiLowerCase(p.name), asciiLowerCase(p.id)};
      for (const auto& b : p.barcodes) texts.push_back(asciiLowerCase(b));
      if (std::none_of(texts.begin(), texts.end(), [&](const auto& t) { return t.find(needle) != std::string::npos; }))
        continue;
      found.push_back(p.id);
      if (found.size() >= limit) break;
    }
    return found;
  }

 private:
  std::vector<Product>::iterator findProduct(const std::string& id) {
    return std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.id == id; });
  }
  // A barcode shared by two products belongs to the one upserted last, yet the key keeps its old
  // position in the list.
  void setKey(const std::string& key, const std::string& id) {
    auto at = std::find_if(keys_.begin(), keys_.end(), [&](const auto& k) { return k.first == key; });
    if (at != keys_.end())
      at->second = id;
    else
      keys_.emplace_back(key, id);
  }
  void dropKeys(const Product& product) {
    std::erase_if(keys_, [&](const auto& k) {
      // A key that another product has taken over stays. If p_1 and then p_2 bring the same
      // barcode, removing p_1 leaves the key, while removing p_2 drops it and does not hand it
      // back to p_1.
      if (k.second != product.id) return false;
      return std::any_of(product.barcodes.begin(), product.barcodes.end(), [&](const std::string& b) {
        std::string trimmed = trimWhitespace(b);
        return !trimmed.empty() && (k.first == trimmed || k.first == CatalogIndex::normalizeBarcode(trimmed));
      });
    });
  }

  std::vector<Product> products_;
  std::vector<std::pair<std::string, std::string>> keys_;
};

// Keeps the order of the hits, so comparing two id lists compares the ranking too.
std::vector<std::string> idsOf(const std::vector<Product>& products) {
  std::vector<std::string> ids;
  for (const auto& p : products) ids.push_back(p.id);
  return ids;
}

class RandomCatalogue {
 public:
  Product product(int id) {
    static const std::vector<std::string> words = {"น้ำดื่ม",   "ตราช้าง", "ขนาด", "มล.", "Coke", "ZERO",
                                                   "ชาเขียว", "ข้าว",    "a",    "ab",  " ",    "0"};
    Product p;
    p.id = "p_" + std::to_string(id);
    p.storeId = "0812345678";
    int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) p.name += words[pick(int(words.size()))] + std::to_string(pick(50));
    int barcodes = pick(3);
    for (int i = 0; i < barcodes; ++i) {
      // Up to two leading zeros before a number from 100 to 3099, so 1001 can become "001001". The
      // narrow range makes different products share barcodes.
      std::string code = std::string(pick(3), '0') + std::to_string(100 + pick(3000));
      if (pick(6) == 0) code = " " + code + " ";
      p.barcodes.push_back(code);
    }
    return p;
  }
  std::string query() {
    static const std::vector<std::string> fixed = {"ช้าง", "ตรา",  "coke", "ZERO",  "a",      "ab",  "0",
                                                   "00",  "1234", "0123", "2999",  "ขนาด1",  "p_1", "p_",
                                                   "_3",  "มล.4", "zz",   "น้ำดื่ม2", " 1001 ", "ข้",   "ข"};
    if (pick(3) > 0) return fixed[pick(int(fixed.size()))];
    // Numbers run up to 3999, past the largest barcode number of 3099, so some of these queries
    // miss the barcodes.
    return std::to_string(pick(4000));
  }
  // The distribution includes both ends, hence below - 1; below must be at least 1.
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

 private:
  // The fixed seed repeats the same history on every run with the same library, so a reported
  // round can be reproduced.
  std::mt19937 random_{20261215};
};

TEST(CatalogIndexSearchModelTest, IndexedSearchGivesTheWalksResultsInTheWalksOrder) {
  CatalogIndex index;
  SearchModel model;
  RandomCatalogue random;
  for (int round = 0; round < 40; ++round) {
    // True in rounds 12, 25 and 38, so a full replacement lands on an index with a long history
    // and is followed by more single changes.
    if (round % 13 == 12) {
      std::vector<Product> fresh;
      // 150 draws from 300 ids will repeat some, so replaceAll has to treat a repeated id as a
      // later upsert, as the model does.
      for (int i = 0; i < 150; ++i) fresh.push_back(random.product(random.pick(300)));
      index.replaceAll(fresh);
      model.clear();
      for (const auto& p : fresh) model.upsert(p);
    }
    for (int step = 0; step < 60; ++step) {
      int id = random.pick(300);
      if (random.pick(4) == 0) {
        // The id may be unknown at this point; removing it must then change nothing on either
        // side.
        index.remove("p_" + std::to_string(id));
        model.remove("p_" + std::to_string(id));
      } else {
        Product p = random.product(id);
        index.upsert(p);
        model.upsert(p);
      }
    }
    for (int q = 0; q < 40; ++q) {
      std::string query = random.query();
      // The limit of 3 cuts most broad queries short, which shows whether the first hits are the
      // right ones and not just the full set.
      for (size_t limit : {size_t(80), size_t(3)}) {
        ASSERT_EQ(idsOf(index.search(query, limit)), model.search(query, limit))
            << "round " << round << " query '" << query << "' limit " << limit;
      }
    }
  }
}

TEST(CatalogIndexSearchModelTest, SearchStaysExactAfterMostEntriesAreDroppedAndNumberedAnew) {
  CatalogIndex index;
  SearchModel model;
  auto make = [](int i, const std::string& word) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.name = word + " " + std::to_string(i);
    p.barcodes = {"885" + std::to_string(100000 + i)};
    return p;
  };
  for (int i = 0; i < 2500; ++i) {
    index.upsert(make(i, "ชา"));
    model.upsert(make(i, "ชา"));
  }
  // Re-indexing moves every barcode key to the end; removals empty slots.
  for (int i = 0; i < 2500; ++i) {
    if (i % 5 == 0) {
      index.upsert(make(i, "กาแฟ"));
      model.upsert(make(i, "กาแฟ"));
    } else {
      index.remove("p_" + std::to_string(i));
      model.remove("p_" + std::to_string(i));
    }
  }
  // 500 products are left, renamed, so the first query must find nothing. "8851" occurs in all
  // their barcodes, from 885100000 on: limit 80 stops at p_395 and limit 5000 returns all 500.
  for (const std::string query : {"ชา", "กาแฟ 1", "8851", "88510", "5100", " 2000", "p_11"}) {
    for (size_t limit : {size_t(80), size_t(5000)}) {
      EXPECT_EQ(idsOf(index.search(query, limit)), model.search(query, limit)) << query << " " << limit;
    }
  }
}

TEST(CatalogIndexSearchModelTest, ChangedNameIsFoundByTheNewTextOnly) {
  CatalogIndex index;
  Product p;
  p.id = "p_1";
  p.name = "ชาเขียว";
  index.upsert(p);
  p.name = "กาแฟเย็น";
  p.stock = 4;
  index.upsert(p);
  EXPECT_TRUE(index.search("เขียว").empty());
  EXPECT_EQ(idsOf(index.search("แฟเย")), std::vector<std::string>{"p_1"});
  // Only the stock changes here, so the searchable text stays the same and the stored product must
  // still be replaced.
  p.stock = 3;
  index.upsert(p);
  EXPECT_EQ(index.search("แฟเย").at(0).stock, 3) << "the hit carries the latest version";
}

}  // namespace
}  // namespace tamberlo
