-- A wallpaper package's script: it answers the function that sets its
-- resource up, which only a package's scene controller calls.
return function(entry, header)
    local sprite = CCSprite:create(entry.config.image)
    sceneControllerLayer():addChild(sprite)
end
