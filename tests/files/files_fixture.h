// The fixture of the file tests: the project model fixture (check boxes registered, every model
// module reset, no leaked or locked block) with a fresh scratch folder, and helpers to build
// drivers and graphs and to look at files line by line.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_rules.h"
#include "model/model.h"
#include "tests/model/model_fixture.h"

namespace filestest {

using modeltest::Locked;

inline std::string ReadText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

inline void WriteText(const std::string& Path, const std::string& Text) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
}

// The lines of a text without their line ends.
inline std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::string Line;
    std::istringstream In(Text);
    while (std::getline(In, Line)) Lines.push_back(Line);
    return Lines;
}

inline std::vector<std::string> FileLines(const std::string& Path) {
    return SplitLines(ReadText(Path));
}

inline bool FileExists(const std::string& Path) {
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0;
}

// The same text with CR LF line ends, as the file's first platform writes it.
inline std::string WithCrLf(const std::string& Text) {
    std::string Out;
    for (char c : Text) {
        if (c == '\n') Out += '\r';
        Out += c;
    }
    return Out;
}

// A checked-in fixture of tests/data/files.
inline std::string DataFile(const std::string& Name) {
    return std::string(QUORVEL_TEST_DATA) + "/files/" + Name;
}

inline COMPLEX ResponseAt(HGLOBAL hResp, int Bin) {
    Locked<COMPLEX> Resp(hResp);
    return Resp ? Resp.get()[Bin] : COMPLEX(-999, -999);
}

inline void FillResponse(HGLOBAL hResp, const std::function<COMPLEX(int)>& Value) {
    Locked<COMPLEX> Resp(hResp);
    ASSERT_TRUE(Resp);
    for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) Resp.get()[Bin] = Value(Bin);
}

class FilesTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        modeltest::ModelTest::SetUp();
        char Template[] = "/tmp/quorvel-files-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Dir = Template;
        std::memset(szProjName, 0, sizeof szProjName);
    }

    void TearDown() override {
        RemoveDir(Dir);
        modeltest::ModelTest::TearDown();
    }

    std::string Path(const std::string& Name) const { return Dir + "/" + Name; }

    // The names in the scratch folder, to see that a save left no temporary file behind.
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> Names;
        if (DIR* d = opendir(Dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    Names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    // A driver in the next slot, as Create New Driver leaves it, then changed by Edit.
    unsigned AddDriver(const std::function<void(DRIVERINFO&)>& Edit = nullptr) {
        EXPECT_EQ(IncCurDriverCount(), 0);
        const unsigned Driver = GetCurDriverCount();
        EXPECT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        if (Edit) {
            Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
            EXPECT_TRUE(Info);
            if (Info) Edit(*Info);
        }
        return Driver;
    }

    // A graph in slot OLay whose data value j of set n is Value(n, j).
    void MakeGraph(UINT OLay, DWORD dwType, UINT uNumDataSets,
                   const std::function<float(UINT, int)>& Value, const char* Name = nullptr) {
        ASSERT_EQ(SetupGraphInfoHndl(OLay, dwType, uNumDataSets, 1), 0);
        Locked<GRAPHINFO> Info(GetGraphInfoHndl(OLay));
        ASSERT_TRUE(Info);
        if (Name) std::snprintf(Info->cName, sizeof Info->cName, "%s", Name);
        const int Points = dwType == 4 ? 180 : FREQDIVISIONS;
        for (UINT n = 0; n < uNumDataSets; ++n) {
            Locked<float> Data(Info->hDataSet[n]);
            ASSERT_TRUE(Data);
            for (int j = 0; j < Points; ++j) {
                Data.get()[j] = Value(n, j);
                Info->fMin = std::min(Info->fMin, Data.get()[j]);
                Info->fMax = std::max(Info->fMax, Data.get()[j]);
            }
            Info->fCurveInfo[n][0] = 500.0f * (n + 1);
            Info->fCurveInfo[n][1] = -1.25f * n;
        }
    }

    std::string Dir;

private:
    static void RemoveDir(const std::string& Where) {
        if (DIR* d = opendir(Where.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    unlink((Where + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(Where.c_str());
    }
};

}  // namespace filestest
