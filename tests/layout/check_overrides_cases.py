#!/usr/bin/env python3
"""tools/check-overrides fails on a call in the engine's code that takes a
script's answer to an operation a wrapper forwards, however it is spelt,
and on one in a destructor; it lets the engine's own links, marked calls,
calls on classes no wrapper derives from and code outside the engine
through. Each row lays a small tree (wrapper tables, a wrapper class, the
node classes) and one source file in it, runs the check, and compares the
exit code (and, for a failure, that the file, line and operation are
named). The last rows put one of the walks the check was made for back
into a copy of the tree's own engine code.

    check_overrides_cases.py TOOL
"""

import os
import shutil
import subprocess
import sys
import tempfile

# The forwarded operations come from these rows only: no list of names is
# written anywhere else, in the check or here.
TABLE = (
    "#define TALVO_SIG_getParent(M, W, X) M(W, X, CCNode*, getParent, (), ())\n"
    "#define TALVO_SIG_getChildren(M, W, X) M(W, X, CCArray*, getChildren, (), ())\n"
    "#define TALVO_SIG_getGrid(M, W, X) \\\n    M(W, X, CCGridBase*, getGrid, (), ())\n"
    "#define TALVO_SIG_setBatchNode(M, W, X) M(W, X, void, setBatchNode, (CCSpriteBatchNode* a0), (a0))\n"
    "#define TALVO_SIG_getPositionY(M, W, X) M(W, X, float, getPositionY, (), ())\n"
    "#define TALVO_SIG_getTexture(M, W, X) M(W, X, CCTexture2D*, getTexture, (), ())\n"
)
WRAPPERS = (
    "class Lua__CCNode : public CCNode, public ToluaBase {\n};\n"
    "class Lua__CCLayer : public CCLayer, public ToluaBase {\n};\n"
    "#define TALVO_PARTICLE_WRAPPER(W, X) class W : public X {};\n"
)
FAMILY = "TALVO_PARTICLE_WRAPPER(Lua__CCParticleSystem, CCParticleSystem)\n"
CLASSES = (
    "class CCNode : public CCObject {\npublic:\n    virtual CCNode* getParent();\n"
    "    virtual CCArray* getChildren();\n    CCNode* ownParent() const { return m_pParent; }\n"
    "    CCNode* m_pParent;\n};\n"
    "class CCLayer : public CCNode {\n};\n"
    "class CCMenu : public CCLayer {\n};\n"
    "class CCParticleSystem : public CCNode {\n};\n"
    "class CCTexture2D : public CCObject {\n};\n"
    "class CCTextureAtlas : public CCObject {\npublic:\n    CCTexture2D* getTexture();\n};\n"
    "class CCDirector : public CCObject {\npublic:\n    static CCDirector* sharedDirector();\n"
    "    CCTexture2D* getTexture();\n};\n"
)

# (where the file lies, what it holds, the operation the failure names or
# None when the check must pass)
ROWS = [
    # Every spelling of a call that takes a link a script may answer.
    ("talvo2d/NewArrow.cpp", "void f(CCNode* node) {\n    CCNode* p = node->getParent();\n    use(p);\n}", "getParent"),
    ("talvo2d/NewDot.cpp", "void f(CCNode& node) {\n    use(node.getChildren());\n}", "getChildren"),
    ("talvo2d/NewThis.cpp", "void CCLayer::f() {\n    use(this->getChildren());\n}", "getChildren"),
    ("talvo2d/NewBare.cpp", "void CCNode::f() {\n    CCGridBase* grid = getGrid();\n    use(grid);\n}", "getGrid"),
    # A bare call after a logical and is a call, not a member taken as a value.
    ("talvo2d/NewAndBare.cpp", "void CCNode::f() {\n    if (ok() && getGrid()) use(1);\n}", "getGrid"),
    ("talvo2d/NewBase.cpp", "void f(CCObject* o) {\n    use(static_cast<CCNode*>(o)->getParent());\n}", "getParent"),
    ("talvo2d/NewCast.cpp", "void f(CCObject* o) {\n    use(((CCNode*)o)->getParent());\n}", "getParent"),
    ("talvo2d/NewChain.cpp", "void f(CCNode* n) {\n    use(n->ownParent()->getParent());\n}", "getParent"),
    ("talvo2d/NewMacro.cpp", "#define PARENT_OF(n) ((n)->getParent())\nvoid f(CCNode* n) { use(PARENT_OF(n)); }",
     "getParent"),
    ("talvo2d/NewBroken.cpp", "void f(CCNode* n) {\n    use(n\n        ->getParent\n        ());\n}", "getParent"),
    ("extensions/NewExtension.cpp", "void f(CCNode* n) { use(n->getChildren()); }", "getChildren"),
    ("zuzav/swfplayer/node/NewMovieNode.cpp", "void f(CCNode* n) { use(n->getParent()); }", "getParent"),
    ("scripting/lua/talvo2d_support/adapters/NewAdapters.h",
     "inline void f(CCNode* self) { use(self->getParent()); }", "getParent"),
    # A class of a family the wrappers make by a macro.
    ("talvo2d/NewFamily.cpp", "void f(CCParticleSystem* s) { use(s->getTexture()); }", "getTexture"),
    # The walks this check was made for, as they were.
    ("talvo2d/misc_nodes/CCParallaxNode.cpp",
     "CCPoint CCParallaxNode::absolutePosition() {\n    CCPoint ret = m_obPosition;\n    CCNode* cn = this;\n"
     "    while (cn->getParent() != nullptr) {\n        cn = cn->getParent();\n"
     "        ret = ccpAdd(ret, cn->getPosition());\n    }\n    return ret;\n}", "getParent"),
    ("talvo2d/CCDirector.cpp",
     "void CCDirector::traverseNode(CCNode* node, double* highest)\n{\n"
     "    for (unsigned int i = 0; i < node->getChildrenCount() && !node->isFinished(); i++) {\n"
     "        CCArray* children = node->getChildren();\n        traverseNode(children->objectAtIndex(i), highest);\n"
     "    }\n}", "getChildren"),
    ("talvo2d/sprite_nodes/CCSpriteBatchNode.cpp",
     "void CCSpriteBatchNode::visit()\n{\n    CCGridBase* grid = getGrid();\n    use(grid);\n}", "getGrid"),
    ("talvo2d/layers_scenes_transitions_nodes/CCLayer.cpp",
     "bool CCLayer::nodeTouchBegan(CCTouch* pTouch)\n{\n"
     "    return offerToChildren(getChildren(), pTouch, &CCNode::nodeTouchBegan);\n}", "getChildren"),
    ("talvo2d/menu_nodes/CCMenu.cpp",
     "bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event)\n{\n"
     "    for (CCNode* c = m_pParent; c; c = c->getParent()) {\n        if (!c->isVisible()) return false;\n"
     "    }\n    return true;\n}", "getParent"),
    ("extensions/GUI/CCControlExtension/CCControl.cpp",
     "bool CCControl::hasVisibleParents()\n{\n    for (CCNode* p = getParent(); p; p = p->getParent()) {\n"
     "        if (!p->isVisible()) return false;\n    }\n    return true;\n}", "getParent"),
    # A destructor tells no override, whatever it answers: in its body, or
    # in what it calls in its file; no marker lets it through.
    ("talvo2d/NewDying.cpp",
     "void leave(CCSprite* s) {\n    s->setBatchNode(nullptr);\n}\n"
     "CCSpriteBatchNode::~CCSpriteBatchNode()\n{\n    CCARRAY_FOREACH(m_pobDescendants, o) {\n"
     "        leave(static_cast<CCSprite*>(o));\n    }\n}", "setBatchNode"),
    ("talvo2d/NewDyingMarked.cpp",
     "CCLayer::~CCLayer()\n{\n    CCNode* n = m_pParent;\n"
     "    use(n->getParent());  // override: said to be checked\n}", "getParent"),
    # The engine's own: its links, the member, a qualified call; a marked
    # call; a call whose answer is no link; a setter outside a destructor;
    # a dying object's own calls, which reach its own class's body.
    ("talvo2d/NewOwn.cpp",
     "void CCNode::f(CCNode* n) {\n    use(n->ownParent());\n    use(m_pParent);\n    use(n->CCNode::getParent());\n"
     "    use(CCNode::getChildren());\n}", None),
    ("talvo2d/NewMarked.cpp",
     "void f(CCNode* n) {\n    CCNode* p = n->getParent();  // override: asked once, checked by listsChild\n}", None),
    ("talvo2d/NewMarkedLast.cpp",
     "void f(CCNode* n) {\n    use(n->getParent(\n        ));  // override: asked once, null-checked\n}", None),
    ("talvo2d/NewValue.cpp", "void f(CCNode* n) {\n    float y = n->getPositionY();\n    n->setBatchNode(nullptr);\n}",
     None),
    ("talvo2d/NewOwnDying.cpp", "CCLayer::~CCLayer()\n{\n    use(getChildren());\n}", None),
    # A call on what no wrapper derives from: a member, a local, a result.
    ("talvo2d/NewNotScript.cpp",
     "void CCMenu::f(CCTextureAtlas* atlas) {\n    use(getParent());\n    use(atlas->getTexture());\n"
     "    use(CCDirector::sharedDirector()->getTexture());\n}", None),
    # The same call marked on one line and not on another is listed; a
    # marker without a reason, or on the line above, allows nothing.
    ("talvo2d/NewTwice.cpp",
     "void f(CCNode* n) {\n    use(n->getParent());  // override: null-checked\n    use(n->getParent());\n}",
     "getParent"),
    ("talvo2d/NewEmpty.cpp", "void f(CCNode* n) {\n    use(n->getParent());  // override:\n}", "getParent"),
    ("talvo2d/NewAbove.cpp", "void f(CCNode* n) {\n    // override: said above\n    use(n->getParent());\n}",
     "getParent"),
    # Declarations, comments, strings, includes and longer names are no
    # calls; code outside the engine is not looked at.
    ("talvo2d/NewNone.h",
     "#include \"getParent.h\"\nclass CCThing : public CCNode {\n    virtual CCNode* getParent();\n"
     "    CCArray* getChildren() override;\n};\n// n->getParent() would ask a script\n"
     "/* n->getChildren(); */\nvoid f(CCNode* n) { CCLog(\"getParent() refused\"); use(n->getParentNode()); }\n", None),
    ("tests/runtime/test_new.cpp", "void f(CCNode* n) { use(n->getParent()); }", None),
    ("hosts/springboard/NewHost.cpp", "void f(CCNode* n) { use(n->getParent()); }", None),
]


def lay(root, where, text):
    files = {
        "scripting/lua/talvo2d_support/wrappers/tables/LuaWrapperTableNode.h": TABLE,
        "scripting/lua/talvo2d_support/wrappers/Lua__CCNode.h": WRAPPERS,
        "scripting/lua/talvo2d_support/wrappers/Lua__CCParticleSystem.h": FAMILY,
        "talvo2d/base_nodes/CCClasses.h": CLASSES,
        where: text + "\n",
    }
    for relative, content in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)


def run_check(tool, root, allow):
    return subprocess.run([sys.executable, tool, "--root", root, "--allow", allow], capture_output=True, text=True)


def verdict(run, where, operation):
    if operation is None:
        return run.returncode == 0
    return run.returncode == 1 and (where + ":") in run.stdout and ("(%s)" % operation) in run.stdout


def main(tool):
    failures = 0
    rows = 0
    for where, text, operation in ROWS:
        rows += 1
        with tempfile.TemporaryDirectory(prefix="check-overrides-") as root:
            lay(root, where, text)
            allow = os.path.join(root, "allow")
            with open(allow, "w") as f:
                f.write("# nothing allowed\n")
            run = run_check(tool, root, allow)
            ok = verdict(run, where, operation)
            print("%s %s: exit %d%s" % ("ok  " if ok else "FAIL", where, run.returncode,
                                        "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
    # Tables with no row are refused: the list is never empty by mistake.
    with tempfile.TemporaryDirectory(prefix="check-overrides-") as root:
        lay(root, "talvo2d/NewArrow.cpp", "void f(CCNode* n) { use(n->getParent()); }")
        os.remove(os.path.join(root, "scripting/lua/talvo2d_support/wrappers/tables/LuaWrapperTableNode.h"))
        allow = os.path.join(root, "allow")
        with open(allow, "w") as f:
            f.write("\n")
        run = run_check(tool, root, allow)
        ok = run.returncode == 2
        print("%s tables without rows: exit %d%s" % ("ok  " if ok else "FAIL", run.returncode,
                                                     "" if ok else "\n" + run.stdout + run.stderr))
        failures += not ok
        rows += 1
    # An allow-list entry that names a whole file or a folder of the
    # product, or gives no reason, is refused as a bad argument.
    for entry in ("talvo2d/misc_nodes/CCParallaxNode.cpp\n",
                  "talvo2d/misc_nodes/CCParallaxNode.cpp : cn->getParent()\n",
                  "talvo2d/* : *  # a folder of the product allowed whole\n"):
        with tempfile.TemporaryDirectory(prefix="check-overrides-") as root:
            lay(root, "talvo2d/NewArrow.cpp", "void f(CCNode* n) { use(n->getParent()); }")
            allow = os.path.join(root, "allow")
            with open(allow, "w") as f:
                f.write(entry)
            run = run_check(tool, root, allow)
            ok = run.returncode == 2
            print("%s allow-list entry %r: exit %d%s" % ("ok  " if ok else "FAIL", entry.strip(), run.returncode,
                                                         "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
            rows += 1
    # The tree's own engine code passes; with the parallax node's walk put
    # back as it was, the check fails naming its file and getParent.
    top = os.path.dirname(os.path.dirname(os.path.abspath(tool)))
    parallax = "talvo2d/misc_nodes/CCParallaxNode.cpp"
    with tempfile.TemporaryDirectory(prefix="check-overrides-") as root:
        for folder in ("talvo2d", "extensions", "zuzav/swfplayer/node", "scripting/lua/talvo2d_support"):
            shutil.copytree(os.path.join(top, folder), os.path.join(root, folder),
                            ignore=shutil.ignore_patterns("*.png", "*.jpg", "*.lua", "*.pkg"))
        allow = os.path.join(top, "tools", "check-overrides.allow")
        run = run_check(tool, root, allow)
        ok = run.returncode == 0
        print("%s the tree's engine code: exit %d%s" % ("ok  " if ok else "FAIL", run.returncode,
                                                        "" if ok else "\n" + run.stdout + run.stderr))
        failures += not ok
        rows += 1
        path = os.path.join(root, parallax)
        with open(path) as f:
            text = f.read()
        own = "for (CCNode* cn = ownParent(); cn != nullptr; cn = cn->ownParent()) {"
        put_back = "CCNode* cn = this;\n    while (cn->getParent() != nullptr) {\n        cn = cn->getParent();"
        ok = own in text
        if ok:
            with open(path, "w") as f:
                f.write(text.replace(own, put_back))
            run = run_check(tool, root, allow)
            ok = verdict(run, parallax, "getParent")
        print("%s the parallax node's walk put back: exit %d%s" % ("ok  " if ok else "FAIL", run.returncode,
                                                                   "" if ok else "\n" + run.stdout + run.stderr))
        failures += not ok
        rows += 1
    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-overrides [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    rows += 1
    print("%d of %d rows as expected" % (rows - failures, rows))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_overrides_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
