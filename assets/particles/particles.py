"""The two particle effects and their textures.

"dan" is the splash of an ice cream hitting an enemy: a short gravity burst of
pink and cream drops. "stars" is the sparkle of a picked-up coin: a radial
ring of golden twinkles that spins outward and fades.
"""

TEXTURES = {
    # 32 x 32 pixel pictures, white-ish so the particle colours tint them.
    "dan.png": ('<circle cx="16" cy="16" r="15" fill="url(#g)"/>'
                '<defs><radialGradient id="g"><stop offset="0" stop-color="#ffffff"/>'
                '<stop offset="0.45" stop-color="#ffffff" stop-opacity="0.85"/>'
                '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'),
    "stars.png": ('<path d="M16 1 Q18 14 31 16 Q18 18 16 31 Q14 18 1 16 Q14 14 16 1 Z" fill="#ffffff"/>'
                  '<circle cx="16" cy="16" r="6" fill="url(#g)"/>'
                  '<defs><radialGradient id="g"><stop offset="0" stop-color="#ffffff"/>'
                  '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'),
}

# The emitter's rate is maxParticles / particleLifespan, so a burst that
# shows all its particles lasts about one lifespan.

# Blend factors (GL numbers): source alpha, one minus source alpha, one.
SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE = 770, 771, 1

EMITTERS = {
    "dan.plist": dict(
        textureFileName="dan.png", emitterType=0, maxParticles=24, duration=0.3,
        angle=90.0, angleVariance=80.0, speed=120.0, speedVariance=50.0, gravityx=0.0, gravityy=-320.0,
        radialAcceleration=0.0, radialAccelVariance=0.0, tangentialAcceleration=0.0, tangentialAccelVariance=0.0,
        particleLifespan=0.3, particleLifespanVariance=0.1,
        startColor=(1.0, 0.62, 0.78, 1.0), startColorVariance=(0.0, 0.2, 0.15, 0.0),
        finishColor=(1.0, 0.95, 0.85, 0.0), finishColorVariance=(0.0, 0.0, 0.0, 0.0),
        startParticleSize=12.0, startParticleSizeVariance=5.0, finishParticleSize=4.0,
        finishParticleSizeVariance=2.0, sourcePositionVariancex=4.0, sourcePositionVariancey=4.0,
        rotationStart=0.0, rotationStartVariance=0.0, rotationEnd=0.0, rotationEndVariance=0.0,
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE_MINUS_SRC_ALPHA),
    "stars.plist": dict(
        textureFileName="stars.png", emitterType=1, maxParticles=16, duration=0.3,
        angle=90.0, angleVariance=180.0, speed=0.0, speedVariance=0.0, gravityx=0.0, gravityy=0.0,
        particleLifespan=0.3, particleLifespanVariance=0.08,
        # Radial emitters move each particle from maxRadius (its start) to minRadius (its end): the
        # twinkles are born near the coin and fly out.
        maxRadius=6.0, maxRadiusVariance=2.0, minRadius=40.0, minRadiusVariance=8.0,
        rotatePerSecond=120.0, rotatePerSecondVariance=30.0,
        startColor=(1.0, 0.9, 0.35, 1.0), startColorVariance=(0.0, 0.1, 0.2, 0.0),
        finishColor=(1.0, 1.0, 0.8, 0.0), finishColorVariance=(0.0, 0.0, 0.0, 0.0),
        startParticleSize=14.0, startParticleSizeVariance=4.0, finishParticleSize=6.0,
        finishParticleSizeVariance=2.0, sourcePositionVariancex=2.0, sourcePositionVariancey=2.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=90.0,
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE),
}
