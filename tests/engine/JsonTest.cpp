// The compact JSON reader reads every text as nlohmann's DOM reads it: the same values (a repeated
// key keeps its last value, members come in key order), the same conversions and the same errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Json.h"

namespace {

// What a read gives: its value as text, or the error's message.
template <class Read>
std::string Outcome(Read read) {
  // The prefixes keep the two kinds of result apart, so a string value that happens to read like
  // an error message can't match a real error.
  try {
    return "value " + read();
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
}

// The branches are chosen at compile time because std::to_string takes neither strings nor
// vectors.
template <class T>
std::string Text(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) return v;
  else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<int>>) {
    // The comma after each element keeps [1, 2] ("1,2,") distinct from [12] ("12,"); an empty
    // vector gives empty text.
    std::string s;
    for (auto x : v) s += std::to_string(x) + ",";
    return s;
  } else {
    // A bool comes out as 1 or 0, and a float or double with six decimals, so smaller differences
    // don't show here.
    return std::to_string(v);
  }
}

// Each read of `key` of the document, by both readers.
template <class T>
void ExpectSameRead(const nlohmann::json& dom, eng::Json view, const std::string& key) {
  SCOPED_TRACE(key + " as " + typeid(T).name());
  // The lookup and the conversion both run inside the lambda, so a type that doesn't fit is
  // compared by its error message instead of ending the test.
  EXPECT_EQ(Outcome([&] { return Text(view.at(key).get<T>()); }), Outcome([&] { return Text(dom.at(key).get<T>()); }));
}

TEST(JsonTest, ReadsAsTheDomReads) {
  const char* texts[] = {
      R"({"b": 1, "a": 2, "b": {"x": [1, 2]}, "c": "late", "a": 3})",  // repeated keys: the last one
      R"({"big": 18446744073709551615, "neg": -9223372036854775808, "far": {"over": 18446744073709551616,
          "real": 1e300}, "cut": 2.9, "minus": -2.9, "yes": true, "no": false, "none": null,
          "text": "é\u00e9\ud83d\ude00\n\"", "list": [1, 2.5, true], "bad": [1, "x"], "empty": {}, "nil": []})",
      R"([])",
      R"("just a text")",
      R"(  {"k": [[], {}, [[{"deep": [0]}]]]}  )",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto dom = nlohmann::json::parse(text);
    auto doc = eng::JsonDoc::Parse(text);
    eng::Json view = doc->root();
    EXPECT_EQ(view.ToNlohmann(), dom);
    // The comparison above can't see member order, because nlohmann's objects sort their keys
    // themselves; the dumped text can.
    EXPECT_EQ(view.dump(), dom.dump());  // key order too
    // The reads below look members up by name, which nlohmann refuses on an array or a string
    // root.
    if (!dom.is_object()) continue;
    // Only top-level members get the typed reads. The numbers inside "far" are compared through
    // the whole-document checks above, since casting 1e300 to int would be undefined in nlohmann.
    for (auto& [key, v] : dom.items()) {
      EXPECT_EQ(view.at(key).type_name(), std::string(v.type_name()));
      EXPECT_EQ(view.at(key).size(), v.size());
      EXPECT_EQ(view.at(key).is_number_unsigned(), v.is_number_unsigned());
      EXPECT_EQ(view.at(key).is_number_integer(), v.is_number_integer());
      // The types take different conversion paths: true reads as 1 for int and float, but is a
      // type error for double and int64_t, nlohmann's own number types. 2.9 and -2.9 are cut
      // towards zero, to 2 and -2.
      ExpectSameRead<int>(dom, view, key);
      ExpectSameRead<float>(dom, view, key);
      ExpectSameRead<double>(dom, view, key);
      ExpectSameRead<int64_t>(dom, view, key);
      ExpectSameRead<bool>(dom, view, key);
      ExpectSameRead<std::string>(dom, view, key);
      // "list" converts its true to 1, "bad" fails on its second element, and "nil" gives an empty
      // vector.
      ExpectSameRead<std::vector<float>>(dom, view, key);
      ExpectSameRead<std::vector<int>>(dom, view, key);
    }
  }
}

TEST(JsonTest, RefusesWhatTheDomRefusesWithItsMessage) {
  const char* texts[] = {"{\"a\": [1,, 2]}", "{\"a\": 1", "", "{\"a\": 1} x", "[01]", "{\"a\": \"\\x\"}", "nul",
                         "{\"a\": \"\xff\"}", "[1e999]"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string dom = Outcome([&] { return nlohmann::json::parse(text).dump(); });
    // Parsing happens inside the read, so a syntax error becomes text too; the messages carry the
    // position, which must therefore agree as well.
    std::string view = Outcome([&] { return eng::JsonDoc::Parse(text)->root().dump(); });
    EXPECT_EQ(view, dom);
  }
}

TEST(JsonTest, LooksUpAndDefaultsAsTheDomDoes) {
  const char* text = R"({"n": 3, "s": "x", "o": {"k": 1}, "l": [4, 5]})";
  auto dom = nlohmann::json::parse(text);
  auto doc = eng::JsonDoc::Parse(text);
  eng::Json view = doc->root();
  EXPECT_FALSE(view.find("missing"));
  // Only direct members count: "k" lies inside "o".
  EXPECT_TRUE(view.contains("o") && !view.contains("k"));
  EXPECT_EQ(view["l"][1].get<int>(), 5);
  // Indexing past the end gives a view that tests false, whereas at(2) in the reads below throws.
  EXPECT_FALSE(view["l"][2]);
  EXPECT_EQ(view.value("n", 0), dom.value("n", 0));
  EXPECT_EQ(view.value("absent", 7), dom.value("absent", 7));
  EXPECT_EQ(view.value("s", "d"), dom.value("s", "d"));
  // Each of these reads fails. The last shows that a default replaces only an absent key: "s"
  // exists but is a string, so asking for an int is an error.
  const std::function<std::string(eng::Json)> viewReads[] = {
      [](eng::Json j) { return Text(j.at("l").at(2).get<int>()); },
      [](eng::Json j) { return Text(j.at("nothing").get<int>()); },
      [](eng::Json j) { return Text(j.at("n").at("k").get<int>()); },
      [](eng::Json j) { return Text(j.at("l").value("k", 0)); },
      [](eng::Json j) { return Text(j.value("s", 0)); },
  };
  // Paired with viewReads by index, so both lists need the same reads in the same order.
  const std::function<std::string(const nlohmann::json&)> domReads[] = {
      [](const nlohmann::json& j) { return Text(j.at("l").at(2).get<int>()); },
      [](const nlohmann::json& j) { return Text(j.at("nothing").get<int>()); },
      [](const nlohmann::json& j) { return Text(j.at("n").at("k").get<int>()); },
      [](const nlohmann::json& j) { return Text(j.at("l").value("k", 0)); },
      [](const nlohmann::json& j) { return Text(j.value("s", 0)); },
  };
  for (size_t i = 0; i < std::size(viewReads); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Outcome([&] { return viewReads[i](view); }), Outcome([&] { return domReads[i](dom); }));
  }
  // Iterating: an object's values in key order, a single value once, null never.
  std::vector<int> values;
  for (eng::Json v : view["o"]) values.push_back(v.get<int>());
  for (eng::Json v : view["n"]) values.push_back(v.get<int>());
  for (eng::Json v : view["missing"]) values.push_back(v.get<int>());
  EXPECT_EQ(values, (std::vector<int>{1, 3}));
}

// Where nlohmann's cast would be undefined, a real beyond the range of the type asked for, the view
// refuses; a real within it is cut as before.
TEST(JsonTest, ARealBeyondTheTypesRangeIsRefused) {
  auto doc = eng::JsonDoc::Parse("[1e20, -3e9, 1e300, 2147483647.5, -2147483648.5]");
  eng::Json j = doc->root();
  // The range is judged after the fraction is cut: 2147483647.5 becomes 2147483647, the largest
  // int, and passes. -3e9 is too low for int but fits int64_t. In the vector read 1e20 fits a
  // float, so the error names 1e300.
  const std::pair<std::function<std::string()>, std::string> cases[] = {
      {[&] { return Text(j[0].get<int>()); }, "error [json.exception.out_of_range.406] 1e+20 is beyond the range of a whole number"},
      {[&] { return Text(j[1].get<int>()); }, "error [json.exception.out_of_range.406] -3000000000.0 is beyond the range of a whole number"},
      {[&] { return Text(j[1].get<int64_t>()); }, "value -3000000000"},
      {[&] { return Text(j[2].get<float>()); }, "error [json.exception.out_of_range.406] 1e+300 is beyond the range of a number"},
      {[&] { return Text(j[2].get<double>() == 1e300); }, "value 1"},
      {[&] { return Text(j[3].get<int>()); }, "value 2147483647"},
      {[&] { return Text(j[4].get<int>()); }, "value -2147483648"},
      {[&] { return Text(j.get<std::vector<float>>()); }, "error [json.exception.out_of_range.406] 1e+300 is beyond the range of a number"},
  };
  for (const auto& [read, says] : cases) EXPECT_EQ(Outcome(read), says);
}

}  // namespace
