/*
 * Runs a generator and a file writer by hand on the calling thread, one block per pass, until the
 * demo length is reached. A small helper fills the records of the postfix formula the generator
 * evaluates. The writer takes the generator as its input, so each pass must update the generator
 * first and the writer second.
 */
#include "analyzer/app/DemoFile.h"

#include <filesystem>

#include "signal/SignalProcessing.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo {

namespace {

TFuncSignalRecord Line(uint8_t Kind, uint8_t Token, std::array<double, 7> P = {}) {
  TFuncSignalRecord r;
  r.Active = 1;
  r.Kind = Kind;
  if (Kind == fkFunction)
    r.Function = Token;
  else
    r.Operator = Token;
  r.P = P;
  r.Continuous = 1;
  return r;
}

}  // namespace

std::string WriteDemoFile(const std::string& Folder) {
  constexpr double Fs = 22050;
  constexpr int Block = 4096;
  constexpr double Seconds = 5;
  const std::string path = (std::filesystem::path(Folder) / "demo.dat").string();
  std::error_code ec;
  std::filesystem::remove(path, ec);

  TSignalGenerator gen(nullptr);
  gen.SetName("DemoGenerator");
  gen.SetSamplingFrequency(static_cast<TSample>(Fs));
  gen.SetLength(Block);
  // Postfix: three functions, then the two additions that combine them.
  TFuncSignalList* lines = gen.Sounds()->GetTemplate();
  lines->AddLine(Line(fkFunction, gfSine, {440, 0, 0.5}));
  lines->AddLine(Line(fkFunction, gfSine, {1250, 30, 0.2}));
  lines->AddLine(Line(fkFunction, gfRandGauss, {0, 0.05}));
  lines->AddLine(Line(fkOperator, goAdd));
  lines->AddLine(Line(fkOperator, goAdd));

  TSignalWrite writer(nullptr);
  writer.SetName("DemoWriter");
  writer.SetFileName(path);
  writer.SetInput(&gen);
  // Rounds up to whole blocks: 110250 samples / 4096 is 26.9, so 27 blocks (110592 samples) are
  // written, slightly more than 5 s.
  const int blocks = static_cast<int>((Seconds * Fs + Block - 1) / Block);
  for (int b = 0; b < blocks; ++b) {
    gen.Update();
    writer.Update();
  }
  writer.CloseFile();
  return path;
}

}  // namespace kalvo
