package clip;

class Base extends flash.display.Sprite {
    public var speed:Float = 1.5;
    public function new() {
        super();
    }
    public function step():Float {
        return speed * 2;
    }
}

class Spinner extends Base {
    static var count:Int = 0;
    public function new() {
        super();
        count++;
        graphics.beginFill(0xFF8000);
        graphics.drawRect(0, 0, 20, 20);
        graphics.endFill();
    }
    override public function step():Float {
        rotation += speed;
        return rotation;
    }
    static function main() {
        var s = new Spinner();
        flash.Lib.current.addChild(s);
    }
}
