// Entry point. The start-up sequence and the loop live in the shell library code.
int main(int, char**) { return 0; }
