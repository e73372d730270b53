// The receiver's status, mute and level answers, read by the fixed widths of their fields.
// A field whose value has another width is an answer damaged on the line (a byte lost or one
// added), never a value. Pure functions of the answer text, without the link.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a status answer ("RX") tells. A switch the answer leaves out is -1.
struct StatusAnswer {
    int Mode = 0;       // the index of the answer's first word: 0 DD, 1 VF, 2 MR, 3 MS, 4 SM, 5 SS
    int32_t FreqHz = 0; // of "RF", else of the active VFO ("VA" or "VB")
    int32_t StepHz = 0;
    int Modulation = -1; // 0..5
    int Auto = -1;       // 0 or 1
    int Attn = -1;       // 0 or 1
};

// The status answer, or nothing when it is damaged: its first word is not a mode; a field
// of the receiver's has a value of another width (ten digits for RF, VA and VB, six for ST,
// one for MD, AU, AT and MP, a bank letter and two digits for MX) or comes twice; it names no
// frequency, or two, or lacks ST, MD, AU or AT; or a word before the name is not a field at
// all. A well-formed field of a tag not listed here is passed over; a switch of a value this
// program does not know (MD9) is left out. The name (after "TT" or "TM") is not looked at.
std::optional<StatusAnswer> ParseStatusAnswer(std::string_view answer);
// "MC" and one digit: 0 neither, 1 mute, 2 squelch; nothing for any other answer.
std::optional<int> ParseMuteAnswer(std::string_view answer);
// "LM" and two hexadecimal digits: the level byte, its squelch bit included; nothing for any
// other answer.
std::optional<int> ParseLevelAnswer(std::string_view answer);

// The part of an answer that holds its fields: everything before the name tag ("TT", else
// "TM") and the character before it, so that nothing inside a name is taken for a field.
std::string_view AnswerFields(std::string_view answer);
