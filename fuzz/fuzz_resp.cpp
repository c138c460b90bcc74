// Fuzz target: the measured-response import after its dialogs: the check pass, the point loop
// and the normalisation over a band taken from the input. Whatever the file holds, every stored
// value is finite and at least the floor in magnitude.
#include <cmath>
#include <vector>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FILE* Input = fuzz::OpenInput(Data, Size);
    if (Input == nullptr) return 0;
    const ERR Format = CheckRespFileFormat(Input);
    fuzz::Check(Format == 0 || Format == ERR_RESPFORMAT, "check pass result");
    // The point loop must hold whatever it meets, even a file that changed since the check.
    std::rewind(Input);
    std::vector<COMPLEX> Working(FREQDIVISIONS);
    ReadRespPoints(Input, Working.data());
    std::fclose(Input);

    // A band the dialog accepts, 20 <= start < end <= 20000, from the input's first bytes.
    DWORD Start = 2000;
    DWORD End = 3000;
    if (Size >= 4) {
        Start = 20 + (Data[0] | Data[1] << 8) % 19980u;
        End = Start + 1 + (Data[2] | Data[3] << 8) % (20000u - Start);
    }
    std::vector<COMPLEX> Resp(FREQDIVISIONS);
    for (auto [From, To] : {std::pair{DWORD(2000), DWORD(3000)}, std::pair{Start, End}}) {
        StoreNormalisedResp(Working.data(), From, To, Resp.data());
        for (const COMPLEX& v : Resp) {
            fuzz::Check(std::isfinite(v.real()) && std::isfinite(v.imag()), "finite response");
            fuzz::Check(std::abs(v) >= 0.000999, "the floor holds");
        }
    }
    return 0;
}
