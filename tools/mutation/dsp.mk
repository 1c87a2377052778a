# Stand-alone build of the dsp sources and the dsp tests (no JUCE), for mutation sweeps:
# make -f tools/mutation/dsp.mk SRC=<a copy of dsp/ and tests/> OUT=<objects>
SRC ?= $(CURDIR)
OUT ?= /tmp/dsp-mutants
CXX = ccache g++
CXXFLAGS = -std=c++17 -O3 -DNDEBUG -ffp-contract=off -fno-fast-math -w -I$(SRC) -I$(SRC)/tests -MMD -MP
DSP := $(wildcard $(SRC)/dsp/*.cpp $(SRC)/dsp/grain/*.cpp)
TESTS := $(filter-out %RandomAndNoiseTests.cpp %CurveTableTests.cpp,$(wildcard $(SRC)/tests/dsp/*.cpp))
OBJS := $(patsubst $(SRC)/%.cpp,$(OUT)/%.o,$(DSP) $(TESTS))

$(OUT)/dsp_tests: $(OBJS)
	$(CXX) -o $@ $^ -lgtest -lgtest_main -lpthread

$(OUT)/%.o: $(SRC)/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(CXXFLAGS) -c $< -o $@

-include $(OBJS:.o=.d)
