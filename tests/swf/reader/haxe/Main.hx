class Main {
    static function main() {
        trace("hello from haxe");
    }
}
