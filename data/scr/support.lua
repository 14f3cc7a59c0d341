-- Support module of the level scripts, loaded once at start with require 'support'.
-- Helpers for building levels and factories of per-frame "update" functions. A body's "update"
-- property holds Lua text that evaluates to a function called as f(body, info, dt) on every frame
-- of play, such as "support.every(0.5, function(body) ... end)". Loading the module creates no level
-- object (the building helpers below create them only when a level calls them), and it reads
-- screen_size only inside functions (the game sets it after Lua has started).

support = support or {}

-- Degrees to radians, for angles written in level text.
function support.rad(degrees)
    return degrees * math.pi / 180
end

-- A vector table as every scriptable vector property takes it.
function support.vec(x, y)
    return { x = x, y = y }
end

-- The middle of the screen in game pixels at camera scale 1.
function support.screenCentre()
    return { x = screen_size.x / 2, y = screen_size.y / 2 }
end

-- Screen-relative position: fractions of the screen size (0 to 1) to game pixels.
function support.onScreen(fx, fy)
    return { x = screen_size.x * fx, y = screen_size.y * fy }
end

-- An update function that calls step(object, value) each frame with a value swinging between
-- centre - amplitude and centre + amplitude over period seconds, starting at phase (0 to 1).
function support.oscillator(centre, amplitude, period, phase, step)
    local t = (phase or 0) * period
    return function(object, info, dt)
        t = t + dt
        step(object, centre + amplitude * math.sin(2 * math.pi * t / period))
    end
end

-- An update function that calls step(object, value) each frame with a value growing by rate per
-- second from start.
function support.ramp(start, rate, step)
    local value = start
    return function(object, info, dt)
        value = value + rate * dt
        step(object, value)
    end
end

-- An update function that calls action(object) every interval seconds.
function support.every(interval, action)
    local t = 0
    return function(object, info, dt)
        t = t + dt
        while t >= interval do
            t = t - interval
            action(object)
        end
    end
end

-- Level building. Each helper makes the objects a level asks for, with the look our levels share,
-- and answers the new object so that the level can adjust it further.

-- Extra properties on top of a default table (neither table is changed).
local function merged(base, extra)
    local out = {}
    for k, v in pairs(base) do out[k] = v end
    for k, v in pairs(extra or {}) do out[k] = v end
    return out
end
support.merged = merged

-- A geom with the given properties, added to body.
function support.geom(body, props)
    local g = object_mgr:createGeometry()
    g:setProperties(props)
    body:addChild(g)
    return g
end

-- A body of the given kind (Body.NORMAL when nil) with the given properties.
function support.body(kind, props)
    local b = object_mgr:createBody(kind or Body.NORMAL)
    b:setProperties(props or {})
    return b
end

-- A box geom centred at (x, y) of w by h pixels, turned by degrees.
function support.box(body, x, y, w, h, texture, degrees, extra)
    return support.geom(body, merged({ position = { x = x, y = y }, size = { x = w, y = h },
        texture = texture or '', rotation = support.rad(degrees or 0) }, extra))
end

-- A circle geom centred at (x, y) with the given diameter.
function support.ball(body, x, y, diameter, texture, extra)
    return support.geom(body, merged({ geom_type = CIRCLE, position = { x = x, y = y },
        size = { x = diameter, y = diameter }, texture = texture or '' }, extra))
end

-- A static box that never moves: floors, walls, posts.
function support.wall(name, x, y, w, h, texture, degrees, extra)
    local b = support.body(Body.NORMAL, { name = name, density = 0,
        material_type = (extra and extra.material_type) or WOOD })
    support.box(b, x, y, w, h, texture, degrees, extra and extra.geom)
    return b
end

-- A static floor of tiled texture across the whole play area (wider than the screen so that the
-- camera never shows its ends), its top at top (32 when nil).
function support.ground(texture, top, extra)
    top = top or 32
    local b = support.body(Body.NORMAL, { name = 'ground', density = 0 })
    support.box(b, 240, top - 32, 1024, 64, texture or 'ground', 0, merged({ tile_texture = true }, extra))
    return b
end

-- A dynamic box: crates, planks, girders. Metal textures make metal bodies.
function support.crate(name, x, y, w, h, texture, degrees, density)
    texture = texture or 'wood_crate'
    local metal = texture:find('metal') ~= nil
    local b = support.body(Body.NORMAL, { name = name, density = density or (metal and 3 or 1),
        material_type = metal and METAL or WOOD })
    support.box(b, x, y, w, h, texture, degrees)
    return b
end

-- A dynamic ball.
function support.rollingBall(name, x, y, diameter, texture, density)
    texture = texture or 'wood_ball'
    local metal = texture:find('metal') ~= nil
    local b = support.body(Body.NORMAL, { name = name, density = density or (metal and 3 or 1),
        material_type = metal and METAL or WOOD })
    support.ball(b, x, y, diameter, texture)
    return b
end

-- The target: a ragdoll touching it wins the level. Static unless density is given.
function support.target(name, x, y, diameter, density)
    local b = support.body(Body.NORMAL, { name = name or 'target', density = density or 0, is_target = true })
    support.ball(b, x, y, diameter or 48, 'target')
    return b
end

-- A cannon at (x, y) resting at degrees (0 is along +x, 90 straight up).
function support.cannon(name, x, y, degrees, extra)
    local c = support.body(Body.CANNON, merged({ name = name, texture = 'cannon',
        inactive_texture = 'cannon_inactive', rotation = support.rad(degrees or 45),
        inactive_rotation = support.rad(degrees or 45) }, extra))
    support.box(c, x, y, 48, 48, '', 0, { color = { r = 1, g = 1, b = 1, a = 0 } })
    return c
end

-- A wooden mount drawn under a cannon at (x, y); it does not collide.
function support.cannonBase(x, y)
    local b = support.body(Body.NORMAL, { name = 'cannon base', density = 0 })
    support.box(b, x, y - 22, 56, 28, 'cannon_base', 0, { collision_bits = 0, collides_with_ragdolls = false })
    return b
end

-- A text label centred at (x, y): white lettering with a dark outline (outline pixels wide, 1 when
-- nil), which reads on light and dark backgrounds alike; an outline of 0 gives a soft shadow instead.
-- It collides with nothing.
function support.label(x, y, text, fontSize, outline)
    local b = support.body(Body.NORMAL, { name = 'label', density = 0, priority = 10 })
    local texture = 'text:' .. text .. ';' .. (fontSize or 18) .. ';' .. (outline or 1)
    support.geom(b, { position = { x = x, y = y }, texture = texture, collision_bits = 0,
        collides_with_ragdolls = false })
    return b
end

-- Joints. a and b are bodies (b may be nil for a joint to the world where the kind allows it).
local function join(kind, a, b, props)
    local j = object_mgr:createJoint(kind)
    j:setProperties(props or {})
    a:addChild(j)
    if b then b:addChild(j) end
    return j
end

function support.fixed(a, b, props)
    return join(Joint.FIXED, a, b, props)
end

-- A hinge about (x, y), drawn with the brass pin.
function support.hinge(a, b, x, y, props)
    return join(Joint.HINGE, a, b, merged({ position = { x = x, y = y }, texture = 'hinge_pin' }, props))
end

-- A slider along the line from a's centre to b's (or to (x, y) with one body), drawn as a spring.
function support.slider(a, b, x, y, props)
    return join(Joint.SLIDER, a, b, merged({ position = { x = x, y = y }, texture = 'spring' }, props))
end

-- Update functions for a body's "update" property.

-- Turns a body at rate radians per second (static bodies too: their geoms are turned in place).
function support.spin(rate)
    local angle
    return function(body, info, dt)
        angle = (angle or Body.getRotation(body)) + rate * dt
        Body.setRotation(body, angle)
    end
end

-- Moves a body to and fro along (dx, dy) pixels, once every period seconds. It starts phase (0 to 1, 0
-- when nil) of the way into its round, where the level built it: its way begins dx, dy times
-- (1 - cos(2 pi phase)) / 2 back from there, so that at phase 0 it starts at the near end.
function support.patrol(dx, dy, period, phase)
    local start
    local t = (phase or 0) * period
    local function share(time)
        return (1 - math.cos(2 * math.pi * time / period)) / 2
    end
    return function(body, info, dt)
        if not start then
            local p, f = Body.getPosition(body), share(t)
            start = { x = p.x - dx * f, y = p.y - dy * f }
        end
        t = t + dt
        local f = share(t)
        Body.setPosition(body, { x = start.x + dx * f, y = start.y + dy * f })
    end
end

-- Moves a body like a piston: it rests where it starts, shoots out along (dx, dy) pixels in a tenth of
-- period seconds, stays out for open (a share of the period) and comes back as fast; phase (0 to 1) is
-- where in its cycle it starts.
function support.pump(dx, dy, period, open, phase)
    local start
    local t = (phase or 0) * period
    return function(body, info, dt)
        start = start or Body.getPosition(body)
        t = t + dt
        local u = (t % period) / period
        local rest = 1 - open - 0.2
        local f = 0
        if u >= rest and u < rest + 0.1 then f = (u - rest) / 0.1
        elseif u >= rest + 0.1 and u < rest + 0.1 + open then f = 1
        elseif u >= rest + 0.1 + open then f = 1 - (u - rest - 0.1 - open) / 0.1 end
        Body.setPosition(body, { x = start.x + dx * f, y = start.y + dy * f })
    end
end

-- A loaded spring for a plate on a sprung slider: when a weight presses the plate dip pixels below
-- where it rests, the plate is driven along (0, speed) for a fifth of a second and throws what lies on
-- it; it can fire again after cooldown seconds.
function support.launcher(speed, dip, cooldown)
    local rest
    local wait, push = 0, 0
    return function(body, info, dt)
        local p = Body.getPosition(body)
        rest = rest or p
        wait = math.max(0, wait - dt)
        if push > 0 then
            push = push - dt
            Body.setVelocity(body, { x = 0, y = speed })
        elseif wait == 0 and p.y < rest.y - dip then
            push, wait = 0.2, cooldown or 1
        end
    end
end

-- Bodies a level names for its update functions: support.mark('key', body) in the level, then
-- update texts refer to 'key'. Each load of a level marks its bodies again.
support.marked = support.marked or {}
function support.mark(key, body)
    support.marked[key] = body
    return body
end

-- Whether a marked body has moved more than distance pixels from start (or left the level).
local function movedAway(key, start, distance)
    local body = support.marked[key]
    if not body then return true end
    local ok, p = pcall(Body.getPosition, body)
    if not ok or not p then return true end
    local dx, dy = p.x - start.x, p.y - start.y
    return dx * dx + dy * dy > distance * distance
end

-- A lock: the body stays where it is until every one of the marked bodies keys has moved distance
-- pixels from where it started (knocked off, blown away), then, delay seconds later (none when
-- nil), slides along (dx, dy) in seconds.
function support.unlockedBy(keys, distance, dx, dy, seconds, delay)
    local starts, origin, t
    return function(body, info, dt)
        if not starts then
            starts = {}
            for i, key in ipairs(keys) do
                local b = support.marked[key]
                starts[i] = b and Body.getPosition(b) or { x = 0, y = 0 }
            end
        end
        origin = origin or Body.getPosition(body)
        if not t then
            for i, key in ipairs(keys) do
                if not movedAway(key, starts[i], distance) then return end
            end
            t = -(delay or 0)
        end
        t = math.min(seconds, t + dt)
        local f = math.max(0, t) / seconds
        f = f * f * (3 - 2 * f)
        Body.setPosition(body, { x = origin.x + dx * f, y = origin.y + dy * f })
    end
end

-- A lock that opens when the object named name has left the level (a bomb that went off, a body a
-- well swallowed): the body then slides along (dx, dy) in seconds. Looked up by name every frame,
-- since the object itself is gone.
function support.openedWhenGone(name, dx, dy, seconds)
    local origin, t
    return function(body, info, dt)
        origin = origin or Body.getPosition(body)
        if not t then
            local o = object_mgr:getObjectWithName(name)
            if o and o:getType() ~= Object.NONE then return end
            t = 0
        end
        t = math.min(seconds, t + dt)
        local f = t / seconds
        Body.setPosition(body, { x = origin.x + dx * f, y = origin.y + dy * f })
    end
end

-- A watch for a level that one spent object opens: once the object named name has left the level (a
-- bomb that went off) and delay seconds have passed, if none of the marked bodies keys has moved
-- distance pixels from where it started, the level can no longer be won and the game recommends a
-- reset. Set on any body as its "update".
function support.resetUnlessMovedAfter(name, keys, distance, delay)
    local starts, wait
    return function(body, info, dt)
        if not starts then
            starts = {}
            for i, key in ipairs(keys) do
                local b = support.marked[key]
                starts[i] = b and Body.getPosition(b) or { x = 0, y = 0 }
            end
        end
        if wait == false then return end
        if not wait then
            local o = object_mgr:getObjectWithName(name)
            if o and o:getType() ~= Object.NONE then return end
            wait = delay
        end
        wait = wait - dt
        if wait > 0 then return end
        wait = false
        for i, key in ipairs(keys) do
            if movedAway(key, starts[i], distance) then return end
        end
        game:recommendReset()
    end
end

-- A ratchet driven by a swinging lever: every time the marked lever swings more than angle radians
-- from where it rests and comes back, the ratchet turns one of its notches, in a second;
-- the body travels along (dx, dy) by the fourth power of the share turned, so that it opens only on
-- the last notch.
function support.ratchet(lever, angle, notches, dx, dy)
    local rest, origin, count, armed, shown = nil, nil, 0, true, 0
    return function(body, info, dt)
        local l = support.marked[lever]
        origin = origin or Body.getPosition(body)
        if l then
            local a = Body.getRotation(l)
            rest = rest or a
            local swing = math.abs(a - rest)
            if armed and swing > angle then
                armed = false
                count = math.min(notches, count + 1)
            elseif not armed and swing < angle * 0.3 then
                armed = true
            end
        end
        shown = math.min(count, shown + dt)
        local f = (shown / notches) ^ 4
        Body.setPosition(body, { x = origin.x + dx * f, y = origin.y + dy * f })
    end
end

-- A valve: once the marked lever has swung more than angle radians from where it rests, the marked
-- gravity region is turned on delay seconds later: it gets force and shows color (it was made with
-- force 0 and an invisible colour).
function support.valve(lever, angle, region, force, color, delay)
    local rest, wait = nil, nil
    return function(body, info, dt)
        local l = support.marked[lever]
        if not l or wait == false then return end
        if wait then
            wait = wait - dt
            if wait <= 0 then
                wait = false
                local r = support.marked[region]
                r:setProperty('force', force)
                r:setProperty('color', color)
            end
            return
        end
        local a = Body.getRotation(l)
        rest = rest or a
        if math.abs(a - rest) > angle then wait = delay or 0 end
    end
end

-- Turns a body (a gear on show) with the travel of a marked body: one radian per radius pixels.
function support.turnWith(key, radius)
    local start, angle
    return function(body, info, dt)
        local b = support.marked[key]
        if not b then return end
        local p = Body.getPosition(b)
        start = start or p
        angle = angle or Body.getRotation(body)
        local travel = math.sqrt((p.x - start.x) ^ 2 + (p.y - start.y) ^ 2)
        Body.setRotation(body, angle + travel / radius)
    end
end

-- Fires the cannon it is set on every interval seconds, at each of the points in turn (game
-- pixels): for demonstrations and benchmarks that need ragdolls in the air without a player.
function support.autoFire(interval, points)
    local next = 1
    return support.every(interval, function(cannon)
        if Cannon.fire(cannon, points[next]) then
            next = next % #points + 1
        end
    end)
end

-- Level objects beyond plain bodies.

-- A bomb: a ball of the given diameter that goes off when touched (tnt 1 when nil).
function support.bomb(name, x, y, diameter, tnt, extra)
    local b = support.body(Body.BOMB, merged({ name = name, density = 1, tnt_amount = tnt or 1 }, extra))
    support.ball(b, x, y, diameter or 32, 'bomb')
    return b
end

-- A gravity well: pulls everything towards (x, y) and swallows the ragdolls that touch it. A negative
-- pull pushes away instead, and is drawn as a pushing well.
function support.well(name, x, y, diameter, pull, power)
    local b = support.body(Body.GRAVITY_WELL, { name = name, pull = pull or 1, pull_power = power or 2 })
    support.ball(b, x, y, diameter or 48, (pull or 1) < 0 and 'repulsor_well' or 'gravity_well')
    return b
end

-- A portal at (x, y) turned by degrees, leading to the portal named destination. Its sprite faces -x;
-- direction is where ragdolls leave it, in its own frame ({ x = -1, y = 0 } is out of its face).
function support.portal(name, destination, x, y, degrees, direction)
    local b = support.body(Body.PORTAL, { name = name, destination = destination,
        direction = direction or { x = -1, y = 0 }, warp_texture = 'portal_warp' })
    support.box(b, x, y, 24, 48, 'portal', degrees or 0)
    return b
end

-- A rectangle of extra gravity centred at (x, y): force along degrees (0 is down the screen, 180 up).
function support.region(name, x, y, w, h, degrees, force, extra)
    local r = object_mgr:createGravityRegion()
    r:setProperties(merged({ name = name, position = { x = x, y = y }, size = { x = w, y = h },
        rotation = support.rad(degrees or 180), force = force or 1.5, texture = 'gravity_stream',
        animation_speed = 0.5, color = { r = 0.6, g = 0.9, b = 1, a = 0.6 } }, extra))
    return r
end

-- A fan: a blade disc on a motorised hinge to a static hub at (x, y), turning at rate radians per second.
function support.fan(name, x, y, diameter, rate, hubTexture)
    local hub = support.wall(name .. ' hub', x, y, 12, 12, hubTexture or 'metal_plate', 0, { material_type = METAL })
    local blades = support.body(Body.NORMAL, { name = name, density = 0.5, material_type = METAL })
    support.box(blades, x, y, diameter, diameter * 0.22, 'fan', 0)
    support.box(blades, x, y, diameter * 0.22, diameter, '', 0, { color = { r = 1, g = 1, b = 1, a = 0 } })
    support.hinge(hub, blades, x, y, { angular_velocity = rate or 3, texture = 'hinge_pin' })
    return blades
end

-- A closed box of static walls around a rectangle (left, bottom, right, top) with the given thickness;
-- open names the sides left out ('top', 'left', 'right', 'bottom', any of them in one string).
function support.cage(name, left, bottom, right, top, thickness, texture, open)
    local t = thickness or 12
    open = open or ''
    texture = texture or 'metal_tile'
    local extra = { material_type = METAL, geom = { tile_texture = true } }
    local cx, cy, w, h = (left + right) / 2, (bottom + top) / 2, right - left, top - bottom
    if not open:find('bottom') then support.wall(name .. ' floor', cx, bottom - t / 2, w + 2 * t, t, texture, 0, extra) end
    if not open:find('top') then support.wall(name .. ' roof', cx, top + t / 2, w + 2 * t, t, texture, 0, extra) end
    if not open:find('left') then support.wall(name .. ' left', left - t / 2, cy, t, h, texture, 0, extra) end
    if not open:find('right') then support.wall(name .. ' right', right + t / 2, cy, t, h, texture, 0, extra) end
end

return support
