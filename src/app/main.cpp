// Placeholder entry until the engine's frame loop lands.
int main() { return 0; }
