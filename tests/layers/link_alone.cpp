// Linked with one engine library whole and with nothing but what that library declares it
// links: a symbol the library uses from a library it does not declare fails this link.
int main() {
    return 0;
}
