// Slots and slot lists: the record byte for byte against a record made from the layout by a
// script, round trips, the cuts of long texts, list sizing by streams, selections and the
// integer list's capacity rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analyzer/slots/Slots.h"
#include "signalio/SignalRead.h"
#include "tests/analyzer/AnalyzerFixture.h"

namespace kalvo {
namespace {

using test::ReadBytes;

/// The slot the golden record (tests/data/make_slot_record.py) describes.
void FillGoldenSlot(TSlotItem& S) {
  // The values here must equal those the golden bytes were made from. Changing one makes the byte
  // comparison fail until slot_record.bin is made again.
  S.SetName("Slot3: run1.wav, Ch = 1");
  S.SetChannel(1);
  S.SetRecordNumber(2);
  S.SetFileName("/data/vibration/run1.wav");
  S.SetSamplesToAnalyze(4096);
  S.SetFrameLength(1024);
  S.SetSelectionStart(100);
  S.SetSelectionStop(50000);
  S.SetRecordPosition(2048);
  S.SetOverlappingMethod(omCustomPercent);
  S.SetFrameCountToAnalyze(250);
  S.SetOverlappingSamples(512);
  S.SetOverlappingPercent(12.3f);
  S.SetScaleFactor(0.5f);
  // The low byte is red, so 0x0000FF is red and 0xFF0000 would be blue.
  S.SetColor(0x0000FF);
}

// Copies the stream from its first byte whatever its position, so it can be called straight after
// writing.
std::vector<uint8_t> Bytes(TMemoryStream& M) { return {M.Memory(), M.Memory() + M.Size()}; }

TEST(SlotItem, RecordIsByteExactAgainstTheLayoutAndReadsBack) {
  const std::vector<uint8_t> golden = ReadBytes(std::string(KALVO_TEST_DATA) + "/slot_record.bin");
  // Stops the test on a wrong size, because the reading half below takes 968 bytes from this
  // vector without a further check.
  ASSERT_EQ(golden.size(), 968u);
  TSlotItem s;
  FillGoldenSlot(s);
  // File properties and run-time fields are not in the record: they must not leak into it.
  s.SetSamplingFrequency(48000);
  s.SetChannelCount(2);
  s.SetComplex(true);
  s.SetHasValidData(true);
  s.SetScalingExpression("x*2");
  TMemoryStream m;
  s.SaveToStream(m);
  EXPECT_EQ(Bytes(m), golden);
  // A second save into a fresh stream must not depend on anything the first one left in the slot.
  TMemoryStream again;
  s.SaveToStream(again);
  EXPECT_EQ(Bytes(again), golden) << "the same slot writes the same bytes";

  TSlotItem r;
  // The rate and channel count differ from those of s (48000 and 2), so the last checks can tell a
  // kept value from one that was loaded.
  r.SetSamplingFrequency(8000);
  r.SetChannelCount(3);
  TMemoryStream in;
  in.WriteBuffer(golden.data(), 968);
  // Writing leaves the position at the end, and loading starts at the current position, so the
  // stream is rewound first.
  in.SetPosition(0);
  r.LoadFromStream(in);
  EXPECT_EQ(r.ToRecord(), s.ToRecord());
  EXPECT_EQ(r.OverlappingPercent(), 12.3f) << "single rounding only, no drift";
  EXPECT_EQ(r.OverlappingMethod(), omCustomPercent);
  EXPECT_EQ(r.SamplingFrequency(), 8000) << "kept from the loading object";
  EXPECT_EQ(r.ChannelCount(), 3);
}

TEST(SlotItem, LongTextsAreCutAtACharacterBoundaryAndTrimmedOnReading) {
  // 300 characters of two bytes each: 255 bytes would split the 128th letter.
  std::string name;
  for (int i = 0; i < 300; ++i) name += "\xC3\xA9";  // é
  // In the last row the euro sign takes 3 bytes and 253 letters follow. The cut at 255 falls
  // between two one-byte letters, so only one x is lost and no byte is left unused.
  struct Case {
    std::string Name, Want;
  } cases[] = {
      {name, name.substr(0, 254)},
      {std::string(300, 'a'), std::string(255, 'a')},
      {"  Slot 1 \t", "Slot 1"},
      {"", ""},
      {"\xE2\x82\xAC" + std::string(253, 'x'), "\xE2\x82\xAC" + std::string(252, 'x')},  // € then x: 256 bytes
  };
  for (const Case& c : cases) {
    TSlotItem s;
    s.SetName(c.Name);
    s.SetFileName(c.Name);
    TSlotItem r;
    // The text goes through the record and back, so the checks see both the cut made on writing
    // and the trimming made on reading.
    r.FromRecord(s.ToRecord());
    EXPECT_EQ(r.Name(), c.Want);
    EXPECT_EQ(r.FileName(), c.Want);
    EXPECT_LE(s.ToRecord()[0], 255);
  }
}

TEST(SlotItem, AssignCopiesExactlyTheRecordFields) {
  TSlotItem a;
  FillGoldenSlot(a);
  a.SetSamplingFrequency(48000);
  a.SetHasValidData(true);
  a.SetScalingExpression("x");
  TSlotItem b;
  b.SetSamplingFrequency(1000);
  // Fields outside the record keep the value of the target: b stays at 1000 although a has 48000,
  // and a's valid-data flag does not come along.
  b.Assign(&a);
  EXPECT_EQ(b.ToRecord(), a.ToRecord());
  EXPECT_EQ(b.SamplingFrequency(), 1000);
  EXPECT_FALSE(b.HasValidData());
  EXPECT_EQ(b.ScalingExpression(), "");
  // A slot list is no slot, so assigning one has to be refused with a conversion error.
  TSlotList other;
  EXPECT_THROW(b.Assign(&other), EConvertError);
}

TEST(SlotItem, ClearFreesTheSlotAndKeepsNameScaleAndColour) {
  TSlotItem s;
  FillGoldenSlot(s);
  s.Clear();
  // Comparing whole records covers the other recorded fields at once: channel 1, position 2048 and
  // the selection from 100 to 50000 must all be back at the values of a new slot.
  TSlotItem fresh;
  fresh.SetName(s.Name());
  fresh.SetScaleFactor(0.5f);
  fresh.SetColor(0x0000FF);
  EXPECT_EQ(s.ToRecord(), fresh.ToRecord());
  EXPECT_TRUE(s.FileName().empty());
}

TEST(SlotItem, AMissingFileFreesTheSlotAndEmptiesTheReader) {
  TSlotItem s;
  s.SetFileName("/nonexistent/folder/x.dat");
  TSignalRead reader(nullptr);
  s.ApplyToReader(reader);
  EXPECT_TRUE(s.FileName().empty());
  EXPECT_TRUE(reader.FileName().empty());
  EXPECT_EQ(reader.Length(), 0);
}

TEST(SlotList, AddGivesPositionalColoursAndIndexes) {
  TSlotList list;
  // Slots 0 to 16 each take a colour from the table; slots 17 to 19 lie past its end and get 0,
  // black.
  list.SetCount(20);
  const int32_t want[] = {0xFF0000, 0x008000, 0x0000FF, 0xF0FBFF, 0x800080, 0x808000, 0x808080,
                          0xC0C0C0, 0x008080, 0x00FF00, 0x000080, 0xFF00FF, 0xFFFF00, 0xC0DCC0,
                          0xF0CAA6, 0xA4A0A0, 0x800000, 0, 0, 0};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(list.Items(i)->Color(), want[i]) << i;
    EXPECT_EQ(list.Items(i)->SlotIndex(), i);
  }
  // Nineteen slots remain, at positions 0 to 18, so position 19 is now out of range. A position
  // and a SlotIndex can differ from here on.
  list.Delete(3);
  EXPECT_EQ(list.Items(3)->SlotIndex(), 4) << "later slots keep their index";
  EXPECT_THROW(list.Items(19), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  EXPECT_EQ(list.Selected(), nullptr);
  list.SetSelectedIndex(2);
  EXPECT_EQ(list.Selected(), list.Items(2));
  list.Items(5)->SetName("B");
  list.Items(7)->SetName("B");
  // With the name at positions 5 and 7 the lower one is returned, and the comparison minds the
  // case.
  EXPECT_EQ(list.IndexOfName("B"), 5);
  EXPECT_EQ(list.IndexOfName("b"), -1);
}

TEST(SlotList, StreamsResizeTheListAndOverwriteInPlace) {
  TSlotList source;
  source.SetCount(32);
  for (int i = 0; i < 32; ++i) {
    source.Items(i)->SetName("S" + std::to_string(i));
    // Position 31 would get black by default, so its own colour shows that colours come from the
    // stream and not from the position.
    source.Items(i)->SetColor(i == 31 ? 0x123456 : source.Items(i)->Color());
  }
  TMemoryStream m;
  source.SaveToStream(m);
  EXPECT_EQ(m.Size(), 4 + 32 * 968);

  TSlotList small;
  small.SetCount(2);
  // Kept to prove that loading reuses the object: code holding a slot pointer relies on it when
  // the list grows.
  TSlotItem* first = small.Items(0);
  m.SetPosition(0);
  small.LoadFromStream(m);
  ASSERT_EQ(small.Count(), 32);
  EXPECT_EQ(small.Items(0), first) << "existing slots are overwritten in place";
  for (int i = 0; i < 32; ++i) EXPECT_EQ(small.Items(i)->ToRecord(), source.Items(i)->ToRecord()) << i;
  EXPECT_EQ(small.Items(20)->SlotIndex(), 20);

  TSlotList two;
  two.SetCount(2);
  TMemoryStream m2;
  two.SaveToStream(m2);
  m2.SetPosition(0);
  small.LoadFromStream(m2);
  EXPECT_EQ(small.Count(), 2);
}

TEST(SlotList, DamagedStreamsFail) {
  TSlotList list;
  list.SetCount(3);
  TMemoryStream neg;
  const int32_t minus = -1;
  neg.WriteBuffer(&minus, 4);
  neg.SetPosition(0);
  EXPECT_THROW(list.LoadFromStream(neg), EListError);
  EXPECT_EQ(list.Count(), 3);

  // Two slots announced, one and a half present: the first is read, then the read error.
  TSlotList source;
  source.SetCount(2);
  source.Items(0)->SetName("first");
  TMemoryStream m;
  source.SaveToStream(m);
  // Leaves 1372 bytes: the count, the whole first slot and 400 of the 968 bytes of the second.
  m.SetSize(4 + 968 + 400);
  m.SetPosition(0);
  EXPECT_THROW(list.LoadFromStream(m), EReadError);
  EXPECT_EQ(list.Items(0)->Name(), "first");

  TMemoryStream huge;
  // The count announces 1,073,741,824 slots with nothing behind it. Unlike a negative count, this
  // is reported as a read error.
  const int32_t many = 1 << 30;
  huge.WriteBuffer(&many, 4);
  huge.SetPosition(0);
  EXPECT_THROW(list.LoadFromStream(huge), EReadError);
}

TEST(SlotSelectionList, SelectionsStreamNamesAndSlotNumbers) {
  TSlotSelectionList list;
  EXPECT_EQ(list.Add(), 0);
  EXPECT_EQ(list.Add(), 1);
  list.Items(0)->SetName("Linked");
  for (int v : {3, 1, 4}) list.Items(0)->SlotList()->Add(v);
  EXPECT_EQ(list.Items(1)->SelectionIndex(), 1);
  TMemoryStream m;
  // The size is 38 bytes: 4 for the count, 26 for "Linked" with three integers, and 8 for the
  // second selection, which writes two zero counts although it is empty.
  list.SaveToStream(m);
  // int32 count, then per selection: int32 name length, the name, the integer list.
  EXPECT_EQ(m.Size(), 4 + (4 + 6 + 4 + 12) + (4 + 0 + 4));
  TSlotSelectionList r;
  m.SetPosition(0);
  r.LoadFromStream(m);
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Items(0)->Name(), "Linked");
  ASSERT_EQ(r.Items(0)->SlotList()->Count(), 3);
  EXPECT_EQ(r.Items(0)->SlotList()->Items(2), 4);
  EXPECT_EQ(r.IndexOfName("Linked"), 0);
}

TEST(IntegerList, CapacityFollowsTheCountByHalves) {
  TIntegerList l;
  std::vector<int> caps;
  // Capacity changes only when the count outgrows it: count 1 gives 1.5, so 2; count 3 gives 4.5,
  // so 4; count 5 gives 7.5, so 8. Counts 2, 4 and 6 still fit.
  for (int i = 0; i < 6; ++i) {
    l.Add(i * 10);
    caps.push_back(l.Capacity());
  }
  EXPECT_EQ(caps, (std::vector<int>{2, 2, 4, 4, 8, 8}));  // 1.5 rounded half to even
  // Four elements are still half of the capacity of 8, so it stays; three are less than half and
  // make it shrink.
  l.SetCount(4);
  EXPECT_EQ(l.Capacity(), 8);
  l.SetCount(3);
  EXPECT_EQ(l.Capacity(), 4) << "1.5 * 3 = 4.5 rounds to 4";
  EXPECT_EQ(l.Items(2), 20);
  // This element held 30 before the list was cut to three, so growing again must clear it rather
  // than show the old value.
  l.SetCount(4);
  EXPECT_EQ(l.Items(3), 0) << "new elements are zero";

  TMemoryStream m;
  l.SaveToStream(m);
  TIntegerList r;
  m.SetPosition(0);
  r.LoadFromStream(m);
  EXPECT_EQ(r.Count(), 4);
  // The capacity is not streamed: l has 4 here, while r works out 1.5 * 4 = 6 for itself.
  EXPECT_EQ(r.Capacity(), 6);
  EXPECT_EQ(r.Items(1), 10);
}

}  // namespace
}  // namespace kalvo
