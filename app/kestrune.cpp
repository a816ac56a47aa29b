#include <cstdio>
int main() { std::puts("kestrune"); return 0; }
