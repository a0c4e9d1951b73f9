/*
 * Checks the string list as text, as delimited items, as name and value pairs, as a sorted set, as
 * a holder of objects and as something saved to a file or a component stream. Most checks run a
 * form both ways, setting the text and reading the items back or the reverse, so splitting and
 * joining must agree. The last test needs the fixture classes registered before a component
 * holding a list is saved and loaded.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/platform/StreamFixtures.h"

namespace kalvo {

namespace {

std::vector<std::string> Lines(const TStringList& L) {
  std::vector<std::string> r;
  for (int i = 0; i < L.Count(); ++i) r.push_back(L.Strings(i));
  return r;
}

}  // namespace

TEST(StringList, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
  TStringList l;
  // A CR followed by LF is one break, so the two pairs after "d" give a single empty item; counted
  // separately, the four characters would give three.
  l.SetText("a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  l.SetText("one\r\n");  // a final break adds no empty line
  EXPECT_EQ(l.Count(), 1);
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(), "");
}

TEST(StringList, CommaText) {
  struct Case {
    std::vector<std::string> Items;
    std::string Text;
  };
  // Items with a blank, comma or quote are written in quotes, with inner quotes doubled. A lone
  // empty item is written as a quoted pair, which keeps it distinct from an empty list.
  const Case writes[] = {
      {{"a", "b c", "d,e", "f\"g", ""}, "a,\"b c\",\"d,e\",\"f\"\"g\","},
      {{""}, "\"\""},
      {{}, ""},
  };
  for (const Case& c : writes) {
    TStringList l;
    for (const auto& s : c.Items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.Text);
    TStringList back;
    back.SetCommaText(c.Text);
    EXPECT_EQ(Lines(back), c.Items) << c.Text;
  }
  const Case reads[] = {
      {{"a", "b", "c"}, "  a b,c  "},         // unquoted blanks separate items
      {{"x y", "z"}, "\"x y\" , z"},
      {{"a", ""}, "a,"},                        // trailing comma: empty last item
      {{"open quote"}, "\"open quote"},         // unterminated quote runs to the end
  };
  for (const Case& c : reads) {
    TStringList l;
    l.SetCommaText(c.Text);
    EXPECT_EQ(Lines(l), c.Items) << c.Text;
  }
  TStringList l;
  l.SetDelimiter(';');
  // The blank after 2 is dropped, while the single quotes stay part of the item because they are
  // not the quote character.
  l.SetDelimitedText("1;2 ;'3'");
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"1", "2", "'3'"}));
}

TEST(StringList, NameValuePairs) {
  TStringList l;
  l.SetText("Rate=44100\r\nbits=16\r\nplain\r\nEmpty=");
  // Names are matched without regard to case, and a line without "=" has an empty name but keeps
  // its index.
  EXPECT_EQ(l.Values("RATE"), "44100");
  EXPECT_EQ(l.Names(1), "bits");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(0), "44100");
  EXPECT_EQ(l.Values("missing"), "");
  EXPECT_EQ(l.IndexOfName("empty"), 3);
  l.SetValues("Bits", "24");
  EXPECT_EQ(l.Strings(1), "Bits=24");
  l.SetValues("Channels", "2");
  EXPECT_EQ(l.Strings(4), "Channels=2");
  l.SetValues("rate", "");  // an empty value deletes the line
  EXPECT_EQ(l.IndexOfName("Rate"), -1);
  // Four lines plus the added Channels make five, less the deleted Rate line.
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, SortFindAndDuplicates) {
  TStringList l;
  for (const char* s : {"delta", "Alpha", "charlie", "bravo", "alpha"}) l.Add(s);
  EXPECT_EQ(l.IndexOf("CHARLIE"), 2);
  l.Sort();
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"Alpha", "alpha", "bravo", "charlie", "delta"}));  // stable
  l.SetSorted(true);
  int i = -1;
  EXPECT_TRUE(l.Find("BRAVO", i));
  EXPECT_EQ(i, 2);
  // "beta" falls between "alpha" at 1 and "bravo" at 2, so 2 is the place it would take.
  EXPECT_FALSE(l.Find("beta", i));
  EXPECT_EQ(i, 2);
  EXPECT_EQ(l.Add("Echo"), 5);
  EXPECT_EQ(l.Add("ECHO"), 5);  // dupIgnore: the existing entry
  EXPECT_EQ(l.Count(), 6);
  l.SetDuplicates(dupError);
  try {
    l.Add("echo");
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  // "zulu" is no duplicate: the insert is refused because a sorted list chooses positions itself.
  EXPECT_THROW(l.Insert(0, "zulu"), EListError);
  l.SetCaseSensitive(true);
  // Once case counts, the stored "Echo" no longer matches.
  EXPECT_EQ(l.IndexOf("ECHO"), -1);
}

TEST(StringList, ObjectsIndexErrorsAndChangeEvents) {
  TStringList l;
  TStringList other;
  int changes = 0;
  l.OnChange = [&](TObject*) { ++changes; };
  l.AddObject("x", &other);
  l.Add("y");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(l.Objects(0), &other);
  EXPECT_EQ(l.IndexOfObject(&other), 0);
  l.BeginUpdate();
  l.Add("z");
  l.Delete(0);
  l.EndUpdate();
  EXPECT_EQ(changes, 3);  // one change for the whole update
  try {
    l.Strings(5);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  // After the update the list is "y", "z", so moving index 1 to 0 swaps them.
  l.Move(1, 0);
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"z", "y"}));
}

TEST(StringList, FilesAndStreaming) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kalvo_rtl_sl_" + std::to_string(::getpid()) + ".txt")).string();
  TStringList l;
  l.SetText("1.5\r\n-2\r\n3e4");
  l.SaveToFile(path);
  TStringList back;
  back.LoadFromFile(path);
  std::remove(path.c_str());
  EXPECT_TRUE(back.Equals(l));

  // Published as a sub-object, the lines travel as the "Strings" list.
  kalvo::test::RegisterFixtureClasses();
  kalvo::test::TTestComponent src(nullptr), dst(nullptr);
  // The empty line must survive, and 400 characters exceed what a one-byte length could hold.
  src.Lines()->SetText("first\r\n\r\n" + std::string(400, 'w'));
  // The old line must be gone after loading, which shows that loading replaces the lines and does
  // not append to them.
  dst.Lines()->SetText("old");
  kalvo::test::LoadComponent(kalvo::test::SaveComponent(&src), &dst);
  EXPECT_TRUE(dst.Lines()->Equals(*src.Lines()));
}

}  // namespace kalvo
